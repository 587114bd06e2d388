// Cloud answers as the client reads them: the token answer, the "err"/"msg"/"data" envelope with the
// login, user, folder and publish records inside it, and the greeting card's answer. The first byte
// picks the reader, the rest is the body.
#include <exception>
#include <nlohmann/json.hpp>

#include "app/cloud/CloudService.h"
#include "app/cloud/JsonNumber.h"
#include "fuzz/FuzzSupport.h"

using zorp::project::service::CloudService;
using Json = nlohmann::json;

namespace {

void EveryNumber(const Json& json) {
    for (const auto& member : json) {
        try {
            zorp::project::service::JsonToInt32(member, "member");
        } catch (const std::runtime_error&) {
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const auto body = fuzz::Text(data + 1, size - 1);
    try {
        const Json json = Json::parse(body);
        switch (data[0] % 3) {
            case 0:
                CloudService::TokenData::FromJson(json).ToString();
                break;
            case 1: {
                const auto envelope = CloudService::ResponseData::FromJson(json);
                envelope.ToString();
                if (!envelope.Data.is_null()) {
                    CloudService::UserData::FromJson(envelope.Data).ToString();
                    EveryNumber(envelope.Data);
                }
                break;
            }
            default:
                if (json.is_object()) EveryNumber(json);
                break;
        }
    } catch (const std::exception&) {
        // Parse errors and refused records are the readers' defined answers.
    }
    return 0;
}
