#!/usr/bin/env python3
"""A small analytics collector for tests and for trying delivery out (standard library only).

It takes POSTs of JSON lines (one event per line, each with a string "id"), plain or gzip, and
keeps every event once in SQLite: an id it already has is counted as a duplicate and dropped.
It can answer the first N requests with a chosen failure, and checks the API key header.

  collector.py --db events.sqlite3 [--port 0] [--port-file FILE] [--api-key KEY]
               [--fail N --fail-status 503 --retry-after SECONDS] [--delay SECONDS] [--no-gzip]
               [--tls-cert CERT.pem --tls-key KEY.pem]
  collector.py --db events.sqlite3 --dump      # what was received, as one JSON object
"""
import argparse
import gzip
import http.server
import json
import os
import signal
import sqlite3
import ssl
import sys
import threading
import time

KEY_HEADER = "X-Api-Key"

SCHEMA = """
CREATE TABLE IF NOT EXISTS events (id TEXT PRIMARY KEY, install TEXT, version TEXT, line TEXT NOT NULL,
                                   received_at REAL NOT NULL, request INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS requests (n INTEGER PRIMARY KEY, at REAL NOT NULL, status INTEGER NOT NULL,
                                     events INTEGER NOT NULL, new INTEGER NOT NULL, duplicates INTEGER NOT NULL,
                                     encoding TEXT NOT NULL, key_ok INTEGER NOT NULL, key_elsewhere INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS connections (n INTEGER PRIMARY KEY AUTOINCREMENT, at REAL NOT NULL, peer TEXT NOT NULL);
"""


def connect(path):
    db = sqlite3.connect(path, timeout=30)
    db.execute("PRAGMA journal_mode=WAL")
    return db


class Collector(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, address, options):
        super().__init__(address, Handler)
        self.options = options
        self.lock = threading.Lock()
        self.requests = 0
        with connect(options.db) as db:
            db.executescript(SCHEMA)
            row = db.execute("SELECT COALESCE(MAX(n), 0) FROM requests").fetchone()
            self.requests = row[0]

    def process_request(self, request, client_address):
        # Every connection is recorded, even one that never sends a request.
        with self.lock, connect(self.options.db) as db:
            db.execute("INSERT INTO connections (at, peer) VALUES (?, ?)", (time.time(), str(client_address[0])))
        super().process_request(request, client_address)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):  # quiet; the database is the record
        if self.server.options.verbose:
            sys.stderr.write("collector: " + (fmt % args) + "\n")

    def answer(self, status, body, extra=None):
        data = (json.dumps(body) + "\n").encode()
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        if not self.server.options.no_gzip:
            self.send_header("Accept-Encoding", "gzip")
        for name, value in (extra or {}).items():
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        self.answer(405, {"error": "POST JSON lines here"}, {"Allow": "POST"})

    def do_POST(self):
        options = self.server.options
        length = int(self.headers.get("Content-Length") or 0)
        raw = self.rfile.read(length) if length > 0 else b""
        with self.server.lock:
            self.server.requests += 1
            n = self.server.requests
        encoding = (self.headers.get("Content-Encoding") or "identity").strip().lower()
        key = options.api_key
        key_ok = key is None or self.headers.get(KEY_HEADER) == key
        # The key belongs in its header and nowhere else: not in the path, other headers or the body.
        elsewhere = 0
        if key:
            elsewhere += key in self.path
            elsewhere += sum(key in value for name, value in self.headers.items() if name.lower() != KEY_HEADER.lower())
        record = {"events": 0, "new": 0, "duplicates": 0}

        def finish(status, body, extra=None):
            with self.server.lock, connect(options.db) as db:
                db.execute("INSERT INTO requests VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                           (n, time.time(), status, record["events"], record["new"], record["duplicates"], encoding,
                            int(key_ok), elsewhere))
            if options.delay > 0 and status == 200:
                time.sleep(options.delay)
            self.answer(status, body, extra)

        if n <= options.fail:
            extra = {"Retry-After": options.retry_after} if options.retry_after is not None else None
            return finish(options.fail_status, {"error": "failing on purpose", "request": n}, extra)
        if not key_ok:
            return finish(401, {"error": "missing or wrong " + KEY_HEADER})
        if encoding == "gzip":
            try:
                raw = gzip.decompress(raw)
            except (OSError, EOFError):
                return finish(400, {"error": "body is not gzip"})
        elif encoding != "identity":
            return finish(415, {"error": "unsupported Content-Encoding " + encoding})
        if key:
            elsewhere += key.encode() in raw
        events = []
        for number, line in enumerate(raw.split(b"\n"), 1):
            if not line.strip():
                continue
            try:
                event = json.loads(line)
            except ValueError:
                return finish(400, {"error": "line %d is not JSON" % number})
            if not isinstance(event, dict) or not isinstance(event.get("id"), str) or not event["id"]:
                return finish(400, {"error": "line %d has no id" % number})
            events.append((event["id"], str(event.get("install", "")), str(event.get("version", "")),
                           line.decode("utf-8", "replace")))
        now = time.time()
        with self.server.lock, connect(options.db) as db:
            for event_id, install, version, line in events:
                cur = db.execute("INSERT OR IGNORE INTO events VALUES (?, ?, ?, ?, ?, ?)",
                                 (event_id, install, version, line, now, n))
                record["new" if cur.rowcount == 1 else "duplicates"] += 1
        record["events"] = len(events)
        finish(200, {"accepted": record["new"], "duplicates": record["duplicates"]})


def dump(path):
    with connect(path) as db:
        db.executescript(SCHEMA)
        out = {
            "events": db.execute("SELECT COUNT(*) FROM events").fetchone()[0],
            "ids": [r[0] for r in db.execute("SELECT id FROM events ORDER BY received_at, id")],
            "installs": [r[0] for r in db.execute("SELECT DISTINCT install FROM events ORDER BY install")],
            "versions": [r[0] for r in db.execute("SELECT DISTINCT version FROM events ORDER BY version")],
            "connections": db.execute("SELECT COUNT(*) FROM connections").fetchone()[0],
            "requests": [dict(zip(("n", "at", "status", "events", "new", "duplicates", "encoding", "key_ok",
                                   "key_elsewhere"), r))
                         for r in db.execute("SELECT * FROM requests ORDER BY n")],
        }
    json.dump(out, sys.stdout)
    sys.stdout.write("\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--db", required=True, help="SQLite file the events are kept in")
    parser.add_argument("--host", default="127.0.0.1", help="address to listen on (default 127.0.0.1)")
    parser.add_argument("--port", type=int, default=8707, help="port to listen on; 0 picks a free one (default 8707)")
    parser.add_argument("--port-file", help="write the port listened on to this file once listening")
    parser.add_argument("--api-key", help="answer 401 unless the %s header holds this key" % KEY_HEADER)
    parser.add_argument("--fail", type=int, default=0, help="answer the first N requests with --fail-status")
    parser.add_argument("--fail-status", type=int, default=503, help="status of the failed requests (default 503)")
    parser.add_argument("--retry-after", help="Retry-After value sent with the failed requests")
    parser.add_argument("--delay", type=float, default=0.0, help="seconds to wait before each successful answer "
                        "(the events are stored first)")
    parser.add_argument("--no-gzip", action="store_true", help="do not offer to take gzip bodies")
    parser.add_argument("--tls-cert", help="serve https with this certificate (PEM)")
    parser.add_argument("--tls-key", help="the certificate's private key (PEM)")
    parser.add_argument("--dump", action="store_true", help="print what was received as JSON and exit")
    parser.add_argument("--verbose", action="store_true", help="log each request on standard error")
    options = parser.parse_args()
    if options.dump:
        return dump(options.db)
    server = Collector((options.host, options.port), options)
    if options.tls_cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(options.tls_cert, options.tls_key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    port = server.server_address[1]
    if options.port_file:
        tmp = options.port_file + ".tmp"
        with open(tmp, "w") as f:
            f.write("%d\n" % port)
        os.replace(tmp, options.port_file)
    scheme = "https" if options.tls_cert else "http"
    print("collector: listening on %s://%s:%d/ (events kept in %s)" % (scheme, options.host, port, options.db), flush=True)

    def stop(*_):
        threading.Thread(target=server.shutdown, daemon=True).start()

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    server.serve_forever()
    server.server_close()


if __name__ == "__main__":
    sys.exit(main())
