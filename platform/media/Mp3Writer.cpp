/*
 * Turns 16-bit samples into an MP3 file built up in memory. The constructor configures LAME, Write
 * may then be called repeatedly and appends encoded bytes to out_, and Finish flushes the rest,
 * patches the first frame and hands the buffer over. After Finish the writer is spent: a further
 * Write or Finish throws std::logic_error. Encode runs the whole sequence for one block of
 * samples.
 */
#include "platform/media/Mp3Writer.h"

#include <lame/lame.h>

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <string>

namespace platform::media {
namespace {

// LAME fills shared tables on first initialisation; keep set-up on one thread at a time.
std::mutex& SetupMutex() {
    static std::mutex mutex;
    return mutex;
}

// Bounds the output space reserved per LAME call: 8192 frames need 8192 * 5 / 4 + 7200 = 17440
// bytes. It also keeps the frame count within LAME's int parameter.
constexpr int kChunkFrames = 8192;

}  // namespace

Mp3Writer::Mp3Writer(int sampleRate, int channels) : sampleRate_(sampleRate), channels_(channels) {
    if (channels != 1 && channels != 2) {
        throw std::runtime_error("MP3 writer: " + std::to_string(channels) + " channels (1 or 2 supported)");
    }
    std::lock_guard lock(SetupMutex());
    lame_ = lame_init();
    if (!lame_) throw std::runtime_error("MP3 writer: LAME could not be initialised");
    lame_set_in_samplerate(lame_, sampleRate);
    lame_set_num_channels(lame_, channels);
    // With no tag in front, the stream begins with the info frame, which is what lets Finish
    // overwrite it at offset 0.
    lame_set_write_id3tag_automatic(lame_, 0);
    // The preset only tunes the VBR quality; the VBR mode itself has to be switched on first.
    lame_set_VBR(lame_, vbr_default);
    if (lame_set_preset(lame_, V9) < 0 || lame_init_params(lame_) < 0) {
        // A destructor does not run for an object whose constructor throws, so the encoder has to
        // be closed here.
        lame_close(lame_);
        lame_ = nullptr;
        throw std::runtime_error("MP3 writer: LAME refused " + std::to_string(sampleRate) + " Hz, " +
                                 std::to_string(channels) + " channels");
    }
}

Mp3Writer::~Mp3Writer() {
    if (lame_) lame_close(lame_);
}

void Mp3Writer::Write(std::span<const std::int16_t> interleaved) {
    if (finished_) throw std::logic_error("MP3 writer: Write after Finish");
    // Counted in whole frames: a trailing sample without its partner in stereo is ignored.
    const std::size_t frames = interleaved.size() / static_cast<std::size_t>(channels_);
    std::size_t done = 0;
    while (done < frames) {
        const int n = static_cast<int>(std::min<std::size_t>(kChunkFrames, frames - done));
        // LAME's worst case for n frames: 1.25 n + 7200 bytes.
        const std::size_t before = out_.size();
        const std::size_t room = static_cast<std::size_t>(n) * 5 / 4 + 7200;
        // Space for the worst case is added at the end of out_ so LAME can write straight into it;
        // the resize after the call cuts it back to what was produced. LAME may return 0 while it
        // is still buffering input.
        out_.resize(before + room);
        int written;
        if (channels_ == 2) {
            // LAME's interleaved call takes a non-const pointer, hence the cast. Offsets are in
            // samples, so stereo advances by two per frame.
            written = lame_encode_buffer_interleaved(lame_, const_cast<short*>(interleaved.data() + done * 2),
                                                     n, out_.data() + before, static_cast<int>(room));
        } else {
            written = lame_encode_buffer(lame_, interleaved.data() + done, nullptr, n, out_.data() + before,
                                         static_cast<int>(room));
        }
        if (written < 0) {
            // Drops the unused space, leaving the output of earlier chunks in place.
            out_.resize(before);
            throw std::runtime_error("MP3 writer: LAME encode error " + std::to_string(written));
        }
        out_.resize(before + static_cast<std::size_t>(written));
        done += static_cast<std::size_t>(n);
    }
}

std::vector<std::uint8_t> Mp3Writer::Finish() {
    if (finished_) throw std::logic_error("MP3 writer: Finish called twice");
    // Set before the flush, so the writer counts as finished even when the flush throws.
    finished_ = true;
    const std::size_t before = out_.size();
    out_.resize(before + 7200);
    const int written = lame_encode_flush(lame_, out_.data() + before, 7200);
    if (written < 0) throw std::runtime_error("MP3 writer: LAME flush error " + std::to_string(written));
    out_.resize(before + static_cast<std::size_t>(written));
    // LAME reserved the first frame for its info header; now that the length is known, fill it in.
    unsigned char tag[2880];
    const std::size_t tagSize = lame_get_lametag_frame(lame_, tag, sizeof tag);
    // LAME returns the size it needs when the buffer is too small, so a result above the buffer's
    // size means nothing was written. A result of 0 means there is no info frame, and the stream
    // is left as it is.
    if (tagSize > 0 && tagSize <= sizeof tag && tagSize <= out_.size())
        std::copy(tag, tag + tagSize, out_.begin());
    // out_ is a member, so without the move the whole file would be copied.
    return std::move(out_);
}

std::vector<std::uint8_t> Mp3Writer::Encode(std::span<const std::int16_t> interleaved, int sampleRate,
                                            int channels) {
    Mp3Writer writer(sampleRate, channels);
    writer.Write(interleaved);
    return writer.Finish();
}

}  // namespace platform::media
