#!/usr/bin/env python3
"""HTTPS double of the update server for the update tests.

Listens on one address (127.0.0.1:443 by default) and answers from the file
STATE/config.json, which the tests rewrite and which is read again for every connection:

    {"certificate": "trusted" | "untrusted" | "wrong-host",
     "silent": seconds,                             # accept, then say nothing (no TLS)
     "routes": {"/path": {"status": 200,
                          "body": "text" | "body_file": "relative/path" | "fill": N,
                          "headers": {"Name": "value"},
                          "chunks": [n, ...],        # chunked transfer coding with these
                                                     # sizes, the rest in one more chunk
                          "content_length": N,      # declared length instead of the real one
                          "raw": "text",            # sent after the headers instead of a body
                          "headers_after": seconds, # wait before the status line
                          "pace": [n, seconds],     # the body n bytes at a time, a wait between
                          "cut": N,                 # only the first N bytes of the body
                          "reset": true,            # end the connection with a reset
                          "stall": seconds,         # wait before ending the connection
                          "drop": true}}}           # close without any answer

A body file is named relative to --files. A path without a route gets 404. Every request is appended to STATE/requests.jsonl
before it is answered (method, path, host, user agent). A connection that ends without
a request is recorded after it ended: event "tls-error" when the handshake failed,
"no-request" when the client left after it. The server stops by itself after --lifetime seconds or --max-requests
connections, or when STATE/stop appears.
"""

import argparse
import http.server
import json
import os
import socket
import socketserver
import struct
import ssl
import sys
import threading
import time


class UpdateState:
    def __init__(self, folder):
        self.folder = folder
        self.lock = threading.Lock()

    def config(self):
        try:
            with open(os.path.join(self.folder, "config.json"), encoding="utf-8") as file:
                return json.load(file)
        except (OSError, ValueError):
            return {}

    def record(self, entry):
        line = json.dumps(entry, sort_keys=True) + "\n"
        with self.lock:
            with open(os.path.join(self.folder, "requests.jsonl"), "a", encoding="utf-8") as file:
                file.write(line)
                file.flush()
                os.fsync(file.fileno())


def body_of(route, files):
    if "body_file" in route:
        with open(os.path.join(files, route["body_file"]), "rb") as file:
            return file.read()
    if "fill" in route:
        pattern = b"0123456789abcdef"
        count = int(route["fill"])
        return (pattern * (count // len(pattern) + 1))[:count]
    return route.get("body", "").encode("utf-8")


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "update-server-double"
    sys_version = ""

    def log_message(self, format, *args):
        pass

    def do_GET(self):
        self.connection.request_seen = True
        config = self.server.state.config()
        self.server.state.record({
            "method": self.command,
            "path": self.path,
            "host": self.headers.get("Host", ""),
            "user_agent": self.headers.get("User-Agent", ""),
            "certificate": config.get("certificate", "trusted"),
        })
        route = config.get("routes", {}).get(self.path)
        if route is None:
            route = {"status": 404, "body": "no route"}
        if route.get("drop"):
            self.close_connection = True
            return
        body = body_of(route, self.server.files)
        declared = len(body)
        if "cut" in route:
            body = body[:int(route["cut"])]
        time.sleep(float(route.get("headers_after", 0)))
        self.send_response(int(route.get("status", 200)))
        for name, value in route.get("headers", {}).items():
            self.send_header(name, value)
        self.send_header("Connection", "close")
        chunks = route.get("chunks")
        if "raw" in route:
            self.end_headers()
            self.wfile.write(route["raw"].encode("latin-1"))
        elif chunks is not None:
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            position = 0
            for size in list(chunks) + [len(body)]:
                piece = body[position:position + int(size)]
                if not piece:
                    continue
                self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
                self.wfile.flush()
                position += len(piece)
            self.wfile.write(b"0\r\n\r\n")
        else:
            self.send_header("Content-Length", str(route.get("content_length", declared)))
            self.end_headers()
            piece, every = route.get("pace", [len(body), 0])
            for position in range(0, len(body), max(int(piece), 1)):
                if position > 0:
                    time.sleep(float(every))
                self.wfile.write(body[position:position + max(int(piece), 1)])
                self.wfile.flush()
        self.wfile.flush()
        self.close_connection = True
        time.sleep(min(float(route.get("stall", 0)), 60))
        if route.get("reset"):
            self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER,
                                       struct.pack("ii", 1, 0))


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, address, state, contexts, max_connections):
        super().__init__(address, Handler)
        self.state = state
        self.contexts = contexts
        self.connections_left = max_connections

    def verify_request(self, request, client_address):
        self.connections_left -= 1
        if self.connections_left < 0:
            threading.Thread(target=self.shutdown, daemon=True).start()
            return False
        return True

    def finish_request(self, request, client_address):
        # The certificate is chosen per connection, so a test can switch it.
        request.settimeout(20)
        config = self.state.config()
        name = config.get("certificate", "trusted")
        if "silent" in config:
            # The client must give up first; whatever it sent stays unread.
            time.sleep(float(config["silent"]))
            return
        try:
            tls = self.contexts[name].wrap_socket(request, server_side=True)
        except (OSError, KeyError) as error:
            self.state.record({"event": "tls-error", "certificate": name, "reason": str(error)})
            return
        tls.request_seen = False
        try:
            self.RequestHandlerClass(tls, client_address, self)
        except OSError:
            pass
        finally:
            if not tls.request_seen:
                self.state.record({"event": "no-request", "certificate": name})
            tls.close()


def context_for(pki, name):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(pki, name + ".crt"), os.path.join(pki, name + ".key"))
    return context


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--state", required=True)
    parser.add_argument("--pki", required=True)
    parser.add_argument("--files", required=True)
    parser.add_argument("--address", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=443)
    parser.add_argument("--lifetime", type=float, default=900)
    parser.add_argument("--max-requests", type=int, default=5000)
    options = parser.parse_args()

    contexts = {name: context_for(options.pki, name)
                for name in ("trusted", "untrusted", "wrong-host")}
    state = UpdateState(options.state)
    server = Server((options.address, options.port), state, contexts, options.max_requests)
    server.files = options.files
    thread = threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.1},
                              daemon=True)
    thread.start()
    with open(os.path.join(options.state, "ready"), "w", encoding="utf-8") as file:
        file.write(str(os.getpid()))

    deadline = time.monotonic() + options.lifetime
    stop_file = os.path.join(options.state, "stop")
    while thread.is_alive() and time.monotonic() < deadline and not os.path.exists(stop_file):
        time.sleep(0.2)
    server.shutdown()
    server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
