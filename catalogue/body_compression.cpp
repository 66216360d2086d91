#include "catalogue/body_compression.h"

#include <brotli/encode.h>
#include <zlib.h>

#include <cstdint>
#include <new>

namespace pricelookup::catalogue {
namespace {

std::string gzip(std::string_view body) {
    z_stream stream{};
    // 15 window bits, +16 for the gzip wrapper; no file name, no time stamp.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK) {
        throw std::bad_alloc();
    }
    std::string out(deflateBound(&stream, static_cast<uLong>(body.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
    stream.avail_in = static_cast<uInt>(body.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (result != Z_STREAM_END) throw std::bad_alloc();
    return out;
}

std::string brotli(std::string_view body) {
    std::size_t size = BrotliEncoderMaxCompressedSize(body.size()) + 16;
    std::string out(size, '\0');
    // Quality 5: most of the saving at a small part of the highest quality's cost.
    if (!BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, body.size(),
                               reinterpret_cast<const std::uint8_t*>(body.data()), &size,
                               reinterpret_cast<std::uint8_t*>(out.data()))) {
        throw std::bad_alloc();
    }
    out.resize(size);
    return out;
}

}  // namespace

std::string compress_body(std::string_view body, Coding coding) {
    switch (coding) {
        case Coding::gzip:
            return gzip(body);
        case Coding::br:
            return brotli(body);
        case Coding::identity:
            break;
    }
    return std::string(body);
}

}  // namespace pricelookup::catalogue
