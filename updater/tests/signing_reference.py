"""Independent references for the signing tests: hashlib and PyNaCl (libsodium's own signing).

stdin: one request per line, fields separated by single spaces (an empty field is an empty
byte string), stdout: one answer per line.
  sha3 <hex>                  -> SHA3-256 of the bytes, hex
  sha512 <hex>                -> SHA-512 of the bytes, hex
  verify <pub> <msg> <sig>    -> "ok" when the RFC 8032 signature verifies, else "bad"
  phrase <hex>                -> public key and expanded private key (hex) of the seed
                                 SHA3-256(phrase): PyNaCl's key of that seed, and the clamped
                                 SHA-512 of the seed followed by its second half
"""
import hashlib
import sys

import nacl.exceptions
import nacl.signing


def phrase_keys(phrase):
    seed = hashlib.sha3_256(phrase).digest()
    public = nacl.signing.SigningKey(seed).verify_key.encode()
    h = bytearray(hashlib.sha512(seed).digest())
    h[0] &= 248
    h[31] &= 63
    h[31] |= 64
    return public.hex() + " " + bytes(h).hex()


def verify(pub, msg, sig):
    try:
        nacl.signing.VerifyKey(pub).verify(msg, sig)
        return "ok"
    except nacl.exceptions.BadSignatureError:
        return "bad"


for line in sys.stdin:
    words = line.rstrip("\n").split(" ")
    if not words[0]:
        continue
    args = [bytes.fromhex(w) for w in words[1:]] + [b""] * 3
    op = words[0]
    if op == "sha3":
        print(hashlib.sha3_256(args[0]).hexdigest())
    elif op == "sha512":
        print(hashlib.sha512(args[0]).hexdigest())
    elif op == "verify":
        print(verify(args[0], args[1], args[2]))
    elif op == "phrase":
        print(phrase_keys(args[0]))
    else:
        print("unknown")
