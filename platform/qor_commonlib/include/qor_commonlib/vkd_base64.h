// Base64 (standard alphabet, '=' padding) with library-allocated results.
#pragma once

// Encodes len bytes (binary, zeros included). *out receives a NUL-terminated text
// to be released with VKD_BASE64Free. Returns the text length; 0 on failure
// (null argument, len <= 0, no memory), *out then null.
int VKD_BASE64Encode(const unsigned char* data, int len, char** out);

// Decodes len characters of text (padding optional, no other characters allowed).
// *out receives the bytes (plus one zero byte after them) to be released with
// VKD_BASE64Free. Returns the decoded length; <= 0 on failure or an empty result,
// *out then null.
int VKD_BASE64Decode(const char* text, int len, unsigned char** out);

// Releases what the two calls above returned; null is ignored.
void VKD_BASE64Free(void* p);
