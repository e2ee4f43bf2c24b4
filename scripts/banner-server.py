#!/usr/bin/env python3
"""Serves a folder on 127.0.0.1 with .asp pages as text/html, for local runs.

usage: banner-server.py PORT [FOLDER]
"""
import functools
import http.server
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".asp": "text/html"}


port = int(sys.argv[1])
folder = sys.argv[2] if len(sys.argv) > 2 else "."
server = http.server.ThreadingHTTPServer(("127.0.0.1", port), functools.partial(Handler, directory=folder))
server.serve_forever()
