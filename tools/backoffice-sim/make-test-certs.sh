#!/usr/bin/env bash
# Makes a throwaway certificate authority and a server certificate for 127.0.0.1 and localhost,
# for trying the simulator over HTTPS by hand. Tests make their own at run time
# (tests/support/backofficesimcerts.h). Never commit the output; trust ca.pem only where you test.
#   tools/backoffice-sim/make-test-certs.sh DIR
#   brimtel-backoffice-sim --tls-cert DIR/server.pem --tls-key DIR/server.key
set -euo pipefail
dir=${1:?usage: make-test-certs.sh DIR}
mkdir -p "$dir"
cd "$dir"
umask 077
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
  -keyout ca.key -out ca.pem -days 7 -subj "/CN=Brimtel Test CA" \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
  -keyout server.key -out server.csr -subj "/CN=127.0.0.1" 2>/dev/null
printf '%s\n' "basicConstraints=CA:FALSE" "keyUsage=critical,digitalSignature,keyEncipherment" \
  "extendedKeyUsage=serverAuth" "subjectAltName=IP:127.0.0.1,DNS:localhost" > server.ext
openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem \
  -days 7 -extfile server.ext 2>/dev/null
rm -f server.csr server.ext ca.srl
echo "CA: $dir/ca.pem  server: $dir/server.pem  key: $dir/server.key"
