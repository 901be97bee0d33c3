"""Loopback HTTPS stand-in for the profile server, for tests.

usage: profile_server.py DIR

DIR holds cert.pem and key.pem (made by the test), and config.json, read again for every
request so that a test can change it between requests. The server listens on 127.0.0.1 at
an ephemeral port, which it writes to DIR/port, and appends one JSON record per request to
DIR/requests.jsonl.

JSON-RPC (POST to any path): every request's signature is checked with PyNaCl.
  get-auth-token  signed by the client key ("api-access-token") over "digest"; issues
                  config "token_prefix" (default "token-") + a counter to the cuid.
  other methods   signed by the cuid's key over SHA3-256(token + cuid), token being one
                  issued to that cuid, one of config "known_tokens", or "" (no token yet).
  get-cuid-state  result true unless the signing token is in config "revoked_tokens".
  set-user-info   result true.
  other methods   result config "results"[method]; unknown methods get error -32601.
A request whose signature does not verify gets error 403 "Signature has not been verified".
config "replies"[method] is a list of replies used in turn (the last one repeats), each
{"json": value} or {"raw": text}, with optional "status" (HTTP) and "delay" (seconds); they
replace the normal reply but the signature is still checked and recorded.

Record of a JSON-RPC request: {"kind": "rpc", "body", "content_type", "method", "id",
"params", "verified", "token"} ("token": the token the signature was made with, or null).

GET (downloads), with an optional query "cuid=...&signature=..." that is checked the same way
("verified" in the record: true, false, or null without a query):
  /files/REL      the file DIR/files/REL, 404 when missing or outside DIR/files
  /slow/REL       the same, sent in 8 pieces over config "slow_seconds" (default 2)
  /truncated/REL  announces the whole length, sends half the bytes and closes
  /unsized/REL    the whole file in chunks, without announcing its length
  /bytes/N        N bytes made on the fly (no file on disk), with their length
  /status/CODE    an empty reply with that HTTP status
With config "bearer_required" true, a GET whose "Authorization: Bearer T" header does not
carry a token issued to any cuid or one of "known_tokens" gets 403 with an HTML page.
Record: {"kind": "get", "path", "query", "status", "verified", "token", "bearer"} ("bearer":
the token of the Authorization header, or null).
"""
import hashlib
import http.server
import json
import os
import ssl
import sys
import threading
import time
import urllib.parse
import zlib

import nacl.exceptions
import nacl.signing

ALPHABET = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz"


def b58check_decode(text):
    """Payload bytes of a Base58 check text (CRC-32 appended lowest byte first), or None."""
    if not isinstance(text, str) or not text:
        return None
    n = 0
    for c in text:
        if c not in ALPHABET:
            return None
        n = n * 58 + ALPHABET.index(c)
    zeros = len(text) - len(text.lstrip("1"))
    body = n.to_bytes((n.bit_length() + 7) // 8, "big") if n else b""
    raw = b"\0" * zeros + body
    if len(raw) < 4 or zlib.crc32(raw[:-4]).to_bytes(4, "little") != raw[-4:]:
        return None
    return raw[:-4]


def verifies(public, message, signature):
    if public is None or signature is None or len(public) != 32 or len(signature) != 64:
        return False
    try:
        nacl.signing.VerifyKey(public).verify(message, signature)
        return True
    except (nacl.exceptions.BadSignatureError, ValueError):
        return False


class State:
    def __init__(self, folder):
        self.folder = folder
        self.lock = threading.Lock()
        self.issued = {}
        self.counter = 0
        self.calls = {}

    def config(self):
        try:
            with open(os.path.join(self.folder, "config.json")) as f:
                return json.load(f)
        except (OSError, ValueError):
            return {}

    def record(self, entry):
        with self.lock:
            with open(os.path.join(self.folder, "requests.jsonl"), "a") as f:
                f.write(json.dumps(entry) + "\n")

    def accepts_bearer(self, config, bearer):
        with self.lock:
            issued = [t for tokens in self.issued.values() for t in tokens]
        return bearer is not None and bearer in issued + list(config.get("known_tokens", []))

    def signing_token(self, config, cuid, signature):
        """The token with which (token + cuid) was signed by the cuid's key, or None."""
        public = b58check_decode(cuid)
        sig = b58check_decode(signature)
        with self.lock:
            tokens = [""] + list(config.get("known_tokens", [])) + self.issued.get(cuid, [])
        for token in tokens:
            digest = hashlib.sha3_256((token + cuid).encode()).digest()
            if verifies(public, digest, sig):
                return token
        return None


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send_body(self, status, body, content_type="application/json"):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(body)

    def send_generated(self, entry, size):
        state = self.server.state
        state.record(entry)
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(size))
        self.send_header("Connection", "close")
        self.end_headers()
        block = bytes(range(256)) * 256
        try:
            for at in range(0, size, len(block)):
                self.wfile.write(block[: min(len(block), size - at)])
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            pass  # the client stopped reading
        self.close_connection = True

    def do_POST(self):
        state = self.server.state
        config = state.config()
        raw = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        entry = {"kind": "rpc", "body": raw.decode("utf-8", "replace"),
                 "content_type": self.headers.get("Content-Type"), "method": None, "id": None,
                 "params": None, "verified": False, "token": None}
        try:
            request = json.loads(raw)
            method = request["method"]
            params = request["params"]
            entry.update(method=method, id=request["id"], params=params)
        except (ValueError, KeyError, TypeError):
            state.record(entry)
            return self.send_body(400, b'{"error": {"code": -32700, "message": "Parse error"}}')

        reply_id = request["id"]
        cuid = params.get("cuid", "")
        if method == "get-auth-token":
            entry["verified"] = verifies(b58check_decode(params.get("api-access-token")),
                                         b58check_decode(params.get("digest")) or b"",
                                         b58check_decode(params.get("signature")))
        else:
            token = state.signing_token(config, cuid, params.get("signature"))
            entry["verified"] = token is not None
            entry["token"] = token

        with state.lock:
            count = state.calls.get(method, 0)
            state.calls[method] = count + 1
        replies = config.get("replies", {}).get(method)
        if replies:
            spec = replies[min(count, len(replies) - 1)]
            state.record(entry)
            time.sleep(spec.get("delay", 0))
            body = spec["raw"].encode() if "raw" in spec else json.dumps(spec.get("json")).encode()
            return self.send_body(spec.get("status", 200), body)

        if not entry["verified"]:
            reply = {"id": reply_id, "jsonrpc": "2.0",
                     "error": {"code": 403, "message": "Signature has not been verified"}}
        elif method == "get-auth-token":
            with state.lock:
                state.counter += 1
                token = config.get("token_prefix", "token-") + str(state.counter)
                state.issued.setdefault(cuid, []).append(token)
            reply = {"id": reply_id, "jsonrpc": "2.0", "result": token}
        elif method == "get-cuid-state":
            revoked = entry["token"] in config.get("revoked_tokens", [])
            reply = {"id": reply_id, "jsonrpc": "2.0", "result": not revoked}
        elif method == "set-user-info":
            reply = {"id": reply_id, "jsonrpc": "2.0", "result": True}
        elif method in config.get("results", {}):
            reply = {"id": reply_id, "jsonrpc": "2.0", "result": config["results"][method]}
        else:
            reply = {"id": reply_id, "jsonrpc": "2.0", "error": {"code": -32601, "message": "Method not found"}}
        state.record(entry)
        self.send_body(200, json.dumps(reply).encode())

    def do_GET(self):
        state = self.server.state
        config = state.config()
        url = urllib.parse.urlsplit(self.path)
        query = dict(urllib.parse.parse_qsl(url.query))
        authorization = self.headers.get("Authorization", "")
        bearer = authorization[len("Bearer "):] if authorization.startswith("Bearer ") else None
        entry = {"kind": "get", "path": url.path, "query": query, "status": 200, "verified": None, "token": None,
                 "bearer": bearer}
        if "signature" in query:
            token = state.signing_token(config, query.get("cuid", ""), query["signature"])
            entry["verified"] = token is not None
            entry["token"] = token
        if config.get("bearer_required") and not state.accepts_bearer(config, bearer):
            entry["status"] = 403
            state.record(entry)
            return self.send_body(403, b"<html><body>forbidden</body></html>", "text/html")
        parts = url.path.split("/", 2)
        route = parts[1] if len(parts) > 1 else ""
        rest = urllib.parse.unquote(parts[2]) if len(parts) > 2 else ""

        if route == "status":
            entry["status"] = int(rest) if rest.isdigit() else 400
            state.record(entry)
            return self.send_body(entry["status"], b"")
        if route == "bytes" and rest.isdigit():
            return self.send_generated(entry, int(rest))

        files = os.path.realpath(os.path.join(state.folder, "files"))
        path = os.path.realpath(os.path.join(files, rest))
        if route not in ("files", "slow", "truncated", "unsized") or not path.startswith(files + os.sep) \
                or not os.path.isfile(path):
            entry["status"] = 404
            state.record(entry)
            return self.send_body(404, b"not found", "text/plain")
        with open(path, "rb") as f:
            data = f.read()
        state.record(entry)
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        if route == "unsized":
            self.send_header("Transfer-Encoding", "chunked")
        else:
            self.send_header("Content-Length", str(len(data)))
        self.send_header("Connection", "close")
        self.end_headers()
        if route == "unsized":
            step = 4096
            for at in range(0, len(data), step):
                piece = data[at:at + step]
                self.wfile.write(b"%x\r\n" % len(piece) + piece + b"\r\n")
            self.wfile.write(b"0\r\n\r\n")
        elif route == "files":
            self.wfile.write(data)
        elif route == "truncated":
            self.wfile.write(data[: len(data) // 2])
            self.wfile.flush()
            self.close_connection = True
        else:
            pieces = 8
            step = max(1, (len(data) + pieces - 1) // pieces)
            for at in range(0, len(data), step):
                self.wfile.write(data[at:at + step])
                self.wfile.flush()
                time.sleep(float(config.get("slow_seconds", 2)) / pieces)


def main():
    folder = sys.argv[1]
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    server.state = State(folder)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem"))
    server.socket = context.wrap_socket(server.socket, server_side=True)
    port_file = os.path.join(folder, "port")
    with open(port_file + ".tmp", "w") as f:
        f.write(str(server.server_address[1]))
    os.rename(port_file + ".tmp", port_file)
    server.serve_forever()


if __name__ == "__main__":
    main()
