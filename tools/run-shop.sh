#!/usr/bin/env bash
# Runs the demo shop: installs what is needed, builds the two shop programs and
# the manager-link servers, lays out a demo installation under demo/ (the
# servers in its update/ directory) and serves it with Apache on
# 127.0.0.1, then prints the address. Running it again replaces the first
# server (stopped by its PID) with a fresh demo on the same port.
#   VELNORA_PORT=N  serve on port N (default: the last run's, else 8731)
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh

cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "$(nproc)" --target vesk veske nph-veskreset nph-veskup nph-veskgetzam nph-veskop nph-veskgetop nph-veskpass veskinst

args=(--root demo --bin build/bin)
if [ -n "${VELNORA_PORT:-}" ]; then args+=(--port "$VELNORA_PORT"); fi
exec /usr/bin/python3 tools/demo/serve_demo.py "${args[@]}"
