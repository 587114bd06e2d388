#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/async/Task.h"
#include "platform/rx/Observable.h"

namespace zorp::Project::Service {

// Sends a greeting card (three texts, a language value, a picture and an optional recording) as
// a multipart form to the selected cloud domain's card endpoint, and opens the card's page in the
// browser when the server accepts it. Static members only; main thread only.
class GreetingCardService {
public:
    using Bytes = std::vector<std::uint8_t>;

    static constexpr const char* kPictureFileName = "Moonfair_Birthday_Img.jpg";
    static constexpr const char* kRecordFileName = "Moonfair_Birthday_audio.mp3";

    // Progress fractions of the request, delivered through the main loop (up to a frame late).
    // Completed after the first upload that ends without a transport or HTTP error, for good.
    static platform::rx::Observable<float> OnProgress();

    // True when the card was accepted and its page handed to the browser; false when the server
    // refused it ("error" not 0). Fails with the request wait's error for a transport or HTTP
    // error, and with the parse error for an unreadable answer. Empty texts are sent as empty
    // fields; without recording bytes there is no "Card_Audio" part.
    static platform::async::Task<bool> Upload(std::string toText, std::string fromText,
                                              std::string contentText, std::string languages,
                                              Bytes pictureData,
                                              std::optional<Bytes> recordData = std::nullopt);
};

}  // namespace zorp::Project::Service
