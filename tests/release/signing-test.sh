#!/usr/bin/env bash
# scripts/common.sh's signing: only a signed and checked file reaches its
# release name; a failed signature leaves nothing there; a release that must
# be signed fails without a certificate; the password may come from a file.
#   signing-test.sh <a Windows program to sign>
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/common.sh"
program=$1
command -v osslsigncode >/dev/null && command -v openssl >/dev/null || exit 77

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}
fresh() {
  rm -f "$work/out.exe" "$work/out.exe.signing"
  cp "$program" "$work/unsigned.exe"
}

openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Quelvo signing test" \
  -addext extendedKeyUsage=codeSigning -addext keyUsage=digitalSignature \
  -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null
password=$(openssl rand -hex 16)
openssl pkcs12 -export -inkey "$work/key.pem" -in "$work/cert.pem" -out "$work/cert.pfx" \
  -passout "pass:$password"
printf '%s\n' "$password" >"$work/password.txt"
verifies() { osslsigncode verify -CAfile "$work/cert.pem" -in "$1" >/dev/null 2>&1; }

# Signed, checked, then moved into place; the unsigned file is gone.
fresh
if ! QUELVO_SIGN_PFX=$work/cert.pfx QUELVO_SIGN_PASSWORD=$password \
  sign_file "$work/unsigned.exe" "$work/out.exe"; then
  fail "a good certificate did not sign"
fi
verifies "$work/out.exe" || fail "the signed file does not verify"
[ ! -e "$work/unsigned.exe" ] || fail "the unsigned file stayed"

# The password from a file, with its line end.
fresh
if ! QUELVO_SIGN_PFX=$work/cert.pfx QUELVO_SIGN_PASSWORD_FILE=$work/password.txt \
  sign_file "$work/unsigned.exe" "$work/out.exe"; then
  fail "the password file was not taken"
fi
verifies "$work/out.exe" || fail "signed with the password file, the file does not verify"

# A failing signature leaves nothing under the release name.
fresh
if QUELVO_SIGN_PFX=$work/cert.pfx QUELVO_SIGN_PASSWORD=wrong \
  sign_file "$work/unsigned.exe" "$work/out.exe" 2>/dev/null; then
  fail "a wrong password signed"
fi
[ ! -e "$work/out.exe" ] || fail "an unsigned file took the release name"
[ ! -e "$work/out.exe.signing" ] || fail "a half-signed file stayed"

# Signed in place: a failure leaves the file as it was.
fresh
cp "$work/unsigned.exe" "$work/in-place.exe"
if QUELVO_SIGN_PFX=$work/cert.pfx QUELVO_SIGN_PASSWORD=wrong \
  sign_file "$work/in-place.exe" "$work/in-place.exe" 2>/dev/null; then
  fail "a wrong password signed in place"
fi
cmp -s "$work/in-place.exe" "$program" || fail "a failed signature changed the file in place"

# No certificate: unsigned, unless a signature is required.
fresh
if ! (unset QUELVO_SIGN_PFX; sign_file "$work/unsigned.exe" "$work/out.exe"); then
  fail "without a certificate the file did not go unsigned"
fi
cmp -s "$work/out.exe" "$program" || fail "the unsigned file is not the program"
fresh
if (unset QUELVO_SIGN_PFX; QUELVO_SIGN_REQUIRED=1 sign_file "$work/unsigned.exe" \
  "$work/out.exe" 2>/dev/null); then
  fail "a required signature without a certificate succeeded"
fi
[ ! -e "$work/out.exe" ] || fail "a required signature left an unsigned file"
if (unset QUELVO_SIGN_PFX; QUELVO_SIGN_REQUIRED=1 check_signing 2>/dev/null); then
  fail "make_packages would start without the required certificate"
fi

[ "$failures" -eq 0 ] && echo "signing: every case passed"
exit $((failures > 0))
