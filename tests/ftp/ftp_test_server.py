"""An FTP server for the tests: one user with a password and a root folder, on 127.0.0.1.

Prints the listening port on its first line of output, then serves until killed, logging every
command it receives to stderr (the tests read the log). With --throttle, uploads are read at that
many bytes per second, so a test can act while one runs.
"""

import argparse
import logging
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--throttle", type=int, default=0)
    args = parser.parse_args()

    logging.basicConfig(stream=sys.stderr, level=logging.DEBUG)

    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.root, perm="elradfmwMT")

    class Handler(FTPHandler):
        pass

    Handler.authorizer = authorizer
    Handler.permit_foreign_addresses = False
    Handler.auth_failed_timeout = 0  # a refused login answers at once
    if args.throttle > 0:

        class SlowDtp(ThrottledDTPHandler):
            pass

        SlowDtp.read_limit = args.throttle
        Handler.dtp_handler = SlowDtp

    server = FTPServer(("127.0.0.1", 0), Handler)
    print(server.address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
