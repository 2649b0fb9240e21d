// Sealing of one configuration value with AES-256-GCM.
//
// A sealed value is the base64 text of: a format byte (1), a random 12-byte
// nonce, the cipher text and the 16-byte tag. The configuration key is bound in
// as associated data, so a sealed value copied under another key does not open.
#pragma once

#include <string>

#include "installation_key.h"
#include "zel_utils/secure_string.h"

namespace commonutil {

// The longest clear value that is sealed.
constexpr std::size_t kMaxSealedClearBytes = 1 << 20;

// False (and `sealed` empty) when the value is empty or too long or the cipher failed.
bool SealValue(const InstallationKey& key, const std::string& configKey, const SecureString& clear,
               std::string& sealed);

// False (and `clear` empty) when the text is not a sealed value of this format
// or does not open under this key and configuration key.
bool UnsealValue(const InstallationKey& key, const std::string& configKey, const std::string& sealed,
                 SecureString& clear);

}  // namespace commonutil
