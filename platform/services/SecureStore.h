#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::services {

// Seals secrets (passwords) for storage in plain stores such as the preferences file.
// A sealed value is the Base64 text of a random nonce followed by the secret encrypted and
// authenticated with this installation's key (XSalsa20-Poly1305). The key is 32 random bytes in
// a file of the data folder, readable by the owner only, made on first use; it never leaves the
// device and is never logged. Thread-safe.
class SecureStore {
  public:
    static constexpr const char* kKeyFileName = "secure-store.key";

    static std::string Seal(std::string_view secret);
    // Nothing when `sealed` is not a value sealed with this installation's key (another
    // installation's, damaged, or not sealed at all).
    static std::optional<std::string> Open(std::string_view sealed);

    // Whether two secrets are equal, in a time that depends on neither's content (both are hashed
    // first, so their lengths do not show either).
    static bool Matches(std::string_view a, std::string_view b);

    // The key file in the app's data folder as it is now.
    static std::string KeyPath();
    // Drops the key held in memory; the next use reads the key file again. A change of the data
    // folder and a frame-loop reset do this too.
    static void ForgetKey();
};

}  // namespace platform::services
