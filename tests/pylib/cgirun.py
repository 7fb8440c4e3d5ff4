"""cgirun - run a built shop program as a web server would.

    result = run_cgi(program, cwd, query="2", method="POST", form={...})
    result.status   exit status of the process
    result.header   bytes up to and including the blank line ("...\\n\\n")
    result.page     bytes after it
    result.output   everything the program wrote to standard output
    argv, env, body = cgi_request(program, query, ...)   the same request, unrun
    proc = start_cgi(program, cwd, body_file, ...)      the same request started

The environment holds only the CGI/1.1 variables (nothing of the test's own
environment leaks in apart from PATH and the sanitizers' options). As under
Apache's mod_cgi, a query string without "=" is split at "+" into
URL-decoded command-line arguments; a form is urlencoded into the body of a
POST or into the query string of a GET. Form values may be bytes (sent as
they are, percent-escaped) or str (encoded ISO-8859-2 first, as a Polish
page's browser would post them).

make_tree(root, net=..., look=...) lays out an empty cgi directory: "baza",
"temp", "zamowienia", "update/baza", and the two settings records written
with tests/pylib/settings.py when given (a dict of fields, or raw bytes).
"""

import collections
import os
import subprocess
import urllib.parse

import settings

CgiResult = collections.namedtuple("CgiResult", "status header page output stderr")

_PASSED = ("PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS")


def encode_form(form, codepage="iso-8859-2"):
    """urlencodes a dict or a list of pairs; str values are encoded first."""
    pairs = form.items() if isinstance(form, dict) else form
    parts = []
    for name, value in pairs:
        if isinstance(value, int):
            value = str(value)
        if isinstance(value, str):
            value = value.encode(codepage)
        if isinstance(name, str):
            name = name.encode(codepage)
        parts.append(urllib.parse.quote_plus(name) + "=" + urllib.parse.quote_plus(value))
    return "&".join(parts).encode("ascii")


def query_args(query):
    """the command-line arguments mod_cgi makes from a query string."""
    if not query or "=" in query:
        return []
    # An argument is a C string: a decoded zero byte ends it.
    return [urllib.parse.unquote_to_bytes(p).split(b"\0")[0] for p in query.split("+")]


def cgi_request(program, query="", method="GET", form=None, body=None,
                content_type="application/x-www-form-urlencoded", extra_env=None):
    """the argument list, environment and body with which a web server runs program."""
    env = {k: os.environ[k] for k in _PASSED if k in os.environ}
    if form is not None:
        encoded = encode_form(form)
        if method.upper() == "POST":
            body = encoded
        else:
            query = (query + "&" if query else "") + encoded.decode("ascii")
    body = body or b""
    env.update({
        "GATEWAY_INTERFACE": "CGI/1.1",
        "SERVER_SOFTWARE": "cgirun",
        "SERVER_NAME": "127.0.0.1",
        "SERVER_PORT": "80",
        "SERVER_PROTOCOL": "HTTP/1.1",
        "REQUEST_METHOD": method,
        "SCRIPT_NAME": "/cgi-bin/shop/" + os.path.basename(program),
        "QUERY_STRING": query,
        "REMOTE_ADDR": "127.0.0.1",
    })
    if method.upper() == "POST":
        env["CONTENT_TYPE"] = content_type
        env["CONTENT_LENGTH"] = str(len(body))
    if extra_env:
        env.update(extra_env)
    argv = [os.fsencode(program)] + query_args(query)
    return argv, env, body


def split_output(proc_returncode, out, err):
    """a finished run's output as a CgiResult."""
    cut = out.find(b"\n\n")
    if cut < 0:
        header, page = out, b""
    else:
        header, page = out[:cut + 2], out[cut + 2:]
    return CgiResult(proc_returncode, header, page, out, err)


def start_cgi(program, cwd, body_file, **request):
    """starts one request as a process of its own (for tests that stop it
    halfway); its body comes from the open file body_file, its output goes
    to pipes. Returns the Popen object."""
    argv, env, body = cgi_request(program, **request)
    body_file.write(body)
    body_file.flush()
    body_file.seek(0)
    return subprocess.Popen(argv, cwd=cwd, env=env, stdin=body_file, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE)


def run_cgi(program, cwd, query="", method="GET", form=None, body=None,
            content_type="application/x-www-form-urlencoded", extra_env=None,
            timeout=60):
    argv, env, body = cgi_request(program, query=query, method=method, form=form,
                                  body=body, content_type=content_type, extra_env=extra_env)
    proc = subprocess.run(argv, cwd=cwd, env=env, input=body, capture_output=True,
                          timeout=timeout)
    return split_output(proc.returncode, proc.stdout, proc.stderr)


def _settings_bytes(value, packer):
    if value is None:
        return None
    if isinstance(value, (bytes, bytearray)):
        return bytes(value)
    return packer(**value)


def make_tree(root, net=None, look=None):
    """an empty cgi directory at root with optional settings records."""
    for d in ("baza", "temp", "zamowienia", "update/baza"):
        os.makedirs(os.path.join(root, d), exist_ok=True)
    for name, value, packer in (("net.ini", net, settings.net_ini),
                                ("vesk.ini", look, settings.vesk_ini)):
        data = _settings_bytes(value, packer)
        if data is not None:
            with open(os.path.join(root, name), "wb") as f:
                f.write(data)
    return root
