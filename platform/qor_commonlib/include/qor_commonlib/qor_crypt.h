// Symmetric cipher and random bytes.
//
// Cipher 0 is AES-256-CBC with PKCS#7 padding: key 32 bytes, vector 16 bytes,
// block size 16; n plaintext bytes give exactly (n / 16 + 1) * 16 cipher bytes.
#pragma once

#define QOR_CRYPT_CIPHER_AES256_CBC 0

#define QOR_CRYPT_OK 0
#define QOR_CRYPT_ERR_ARGUMENT 1   // null pointer, wrong key or vector length, unknown cipher
#define QOR_CRYPT_ERR_CAPACITY 2   // the output does not fit into the capacity
#define QOR_CRYPT_ERR_CIPHER 3     // the cipher failed (for decryption: wrong key or damaged text)
#define QOR_CRYPT_ERR_RANDOM 4     // the random source failed

// Encrypts inLen bytes of `in` into `out`. *outLen holds the capacity on entry (as
// `capacity` does) and the cipher length on success. Nothing is written to `out`
// when the result would not fit. 0 on success.
int QOR_CPYPT_Encrypt(int cipher, const unsigned char* key, int keyLen, const unsigned char* iv, int ivLen,
                      const unsigned char* in, int inLen, unsigned char* out, int* outLen, int capacity);

// Decrypts inLen bytes (a whole number of blocks) into `out`; *outLen as above,
// the plaintext length on success. A wrong key or damaged text fails on the
// padding check with QOR_CRYPT_ERR_CIPHER; `out` is then left untouched.
int QOR_CPYPT_Decrypt(int cipher, const unsigned char* key, int keyLen, const unsigned char* iv, int ivLen,
                      const unsigned char* in, int inLen, unsigned char* out, int* outLen, int capacity);

// Fills n bytes from the system's cryptographic random source. 0 on success; on
// failure the buffer is zero-filled, so a failed draw never looks like a key.
int QOR_CPYPT_RealRandom(unsigned char* buf, int n);

// The block size of the cipher (16 for cipher 0), 0 for an unknown cipher.
int QOR_CRYPT_GetblockSize(int cipher);
