#!/usr/bin/env python3
"""Serves the game's page on this machine only (make serve):

    python3 app/web/serve.py [FOLDER] [--port N]     # FOLDER: build-web; port 8080 (0: any free)

Files go out with the types a browser insists on (application/wasm for the .wasm, so that it
compiles while it downloads) and are never cached, so a rebuild is seen on the next reload.
Extra folders can be served under a prefix (the browser test's scripts): Server(root, {"/test/":
folder}).
"""
import argparse
import functools
import http.server
import os
import sys
import threading

TYPES = {".wasm": "application/wasm", ".js": "text/javascript", ".data": "application/octet-stream",
         ".html": "text/html; charset=utf-8", ".script": "text/plain; charset=utf-8", ".txt": "text/plain; charset=utf-8"}


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}

    def __init__(self, *args, mounts=None, **kwargs):
        self.mounts = mounts or {}
        super().__init__(*args, **kwargs)

    def translate_path(self, path):
        for prefix, folder in self.mounts.items():
            if path.startswith(prefix):
                local = super().translate_path("/" + path[len(prefix):])
                return os.path.join(folder, os.path.relpath(local, self.directory))
        return super().translate_path(path)

    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def log_message(self, format, *args):
        if self.server.verbose:
            super().log_message(format, *args)


class Server:
    """The page's server on 127.0.0.1 in a thread of its own; url is where it answers."""

    def __init__(self, root, mounts=None, port=0, verbose=False):
        handler = functools.partial(Handler, directory=os.path.abspath(root), mounts=mounts)
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
        self.httpd.verbose = verbose
        self.url = "http://127.0.0.1:%d/" % self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


def main():
    parser = argparse.ArgumentParser(description="Serve the game's page on localhost.")
    parser.add_argument("folder", nargs="?", default="build-web")
    parser.add_argument("--port", type=int, default=8080)
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.folder, "index.html")):
        sys.exit("serve: no page in %s (make web builds it)" % args.folder)
    server = Server(args.folder, port=args.port, verbose=True)
    print("The game: %s  (Ctrl-C stops)" % server.url, flush=True)
    try:
        server.thread.join()
    except KeyboardInterrupt:
        server.close()


if __name__ == "__main__":
    main()
