#!/usr/bin/env python3
"""A time-stamp authority on 127.0.0.1 for the packages' tests: answers RFC 3161 requests
(POSTed as application/timestamp-query) with `openssl ts -reply`, signed by a throw-away
TSA certificate it makes in its folder.

local_tsa.py <folder>   prints the URL on its first line, then serves until killed.
The folder also receives tsa-cert.pem, the certificate a verifier trusts.
"""
import http.server
import os
import subprocess
import sys
import tempfile

CONFIG = """\
[ tsa ]
default_tsa = tsa_config
[ tsa_config ]
serial = {folder}/serial
crypto_device = builtin
signer_cert = {folder}/tsa-cert.pem
signer_key = {folder}/tsa-key.pem
signer_digest = sha256
default_policy = 1.2.3.4.1
digests = sha1, sha256, sha384, sha512
accuracy = secs:1
ordering = yes
tsa_name = no
ess_cert_id_chain = no
ess_cert_id_alg = sha256
[ req ]
distinguished_name = dn
prompt = no
[ dn ]
CN = Throw-away test time-stamp authority
[ tsa_ext ]
basicConstraints = critical, CA:false
keyUsage = critical, digitalSignature
extendedKeyUsage = critical, timeStamping
"""


def make_authority(folder):
    config = os.path.join(folder, 'tsa.cnf')
    with open(config, 'w') as f:
        f.write(CONFIG.format(folder=folder))
    with open(os.path.join(folder, 'serial'), 'w') as f:
        f.write('01\n')
    subprocess.run(['openssl', 'req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-days', '2',
                    '-config', config, '-extensions', 'tsa_ext',
                    '-keyout', os.path.join(folder, 'tsa-key.pem'),
                    '-out', os.path.join(folder, 'tsa-cert.pem')],
                   check=True, capture_output=True)
    return config


def handler(config):
    class Reply(http.server.BaseHTTPRequestHandler):
        def do_POST(self):
            query = self.rfile.read(int(self.headers.get('Content-Length', 0)))
            with tempfile.TemporaryDirectory() as tmp:
                qfile, rfile = os.path.join(tmp, 'q.tsq'), os.path.join(tmp, 'r.tsr')
                with open(qfile, 'wb') as f:
                    f.write(query)
                done = subprocess.run(['openssl', 'ts', '-reply', '-config', config,
                                       '-queryfile', qfile, '-out', rfile], capture_output=True)
                if done.returncode != 0:
                    self.send_error(400, done.stderr.decode(errors='replace')[:200])
                    return
                with open(rfile, 'rb') as f:
                    reply = f.read()
            self.send_response(200)
            self.send_header('Content-Type', 'application/timestamp-reply')
            self.send_header('Content-Length', str(len(reply)))
            self.end_headers()
            self.wfile.write(reply)

        def log_message(self, *args):
            pass
    return Reply


def main():
    folder = os.path.abspath(sys.argv[1])
    os.makedirs(folder, exist_ok=True)
    server = http.server.HTTPServer(('127.0.0.1', 0), handler(make_authority(folder)))
    print(f'http://127.0.0.1:{server.server_port}/', flush=True)
    server.serve_forever()


if __name__ == '__main__':
    main()
