#!/usr/bin/env bash
# Installs from Debian's packages everything the build, the tests and the demo
# shop need. Safe to run again: apt-get skips what is already there.
set -euo pipefail

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; fi

packages=(
  build-essential g++ cmake ninja-build libcrypt-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format
  apache2-bin
  python3 python3-aiosmtpd
  iproute2 util-linux curl strace
)
# The browser check is optional: it skips itself where chromium is missing.
# So is the delivery through Postfix; the test runs one of its own, so the
# machine's own is installed unconfigured (it starts nothing), and only where
# no mail server is installed: Postfix would take another one's place.
optional=(chromium)
[ -e /usr/sbin/sendmail ] || optional+=(postfix)

missing=()
for p in "${packages[@]}" "${optional[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  $SUDO apt-get update -qq
  echo "postfix postfix/main_mailer_type select No configuration" | $SUDO debconf-set-selections
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${packages[@]}"
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${optional[@]}" \
    || echo "install-deps: chromium or postfix could not be installed; their checks will skip" >&2
fi
