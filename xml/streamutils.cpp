/*
 * Measures and copies streams and reads delimited text. A whole copy rewinds the input, takes its
 * length and hands that to the piecewise copier, which delivers the full number of bytes even when
 * the input runs short.
 */
#include "xml/streamutils.h"

#include <algorithm>
#include <vector>

std::streamoff GetStreamLength(std::istream& in) {
    std::streampos at = in.tellg();
    if (at == std::streampos(-1)) return -1;
    in.seekg(0, std::ios::end);
    std::streampos end = in.tellg();
    // The position is restored before the result is judged, so both outcomes leave the reader
    // where it was.
    in.seekg(at);
    if (end == std::streampos(-1)) return -1;
    return static_cast<std::streamoff>(end);
}

bool CopyStreamBytes(std::istream& in, std::ostream& out, std::streamoff n) {
    // In pieces, so a length taken from a file never sizes one allocation.
    std::vector<char> buffer(
        static_cast<size_t>(std::min<std::streamoff>(std::max<std::streamoff>(n, 0), 65536)));
    while (n > 0) {
        std::streamsize piece =
            std::min<std::streamoff>(n, static_cast<std::streamoff>(buffer.size()));
        std::streamsize got = 0;
        if (in) {
            in.read(buffer.data(), piece);
            got = in.gcount();
        }
        // If 10 bytes are wanted and 4 arrive, 6 zeros follow. The failed read also makes later
        // pieces all zeros.
        std::fill(buffer.begin() + got, buffer.begin() + piece, '\0');
        if (!out.write(buffer.data(), piece)) return false;
        n -= piece;
    }
    return static_cast<bool>(out);
}

bool CopyStream(std::istream& in, std::ostream& out) {
    // A stream still marked as failed would refuse the seek.
    in.clear();
    in.seekg(0);
    std::streamoff length = GetStreamLength(in);
    if (length < 0) return false;
    return CopyStreamBytes(in, out, length);
}

bool CopyFileStream(std::istream& in, std::ostream& out) {
    return CopyStream(in, out);
}

// Each character is peeked at and consumed only once stored, which is what leaves the delimiter
// unread.
int32_t ReadStreamUntil(std::istream& in, char* buffer, int32_t max, char delimiter) {
    int32_t stored = 0;
    std::streambuf* source = in.rdbuf();
    while (source && stored < max) {
        std::streambuf::int_type c = source->sgetc();
        if (c == std::streambuf::traits_type::eof()) {
            in.setstate(std::ios::eofbit);
            break;
        }
        if (std::streambuf::traits_type::to_char_type(c) == delimiter) break;
        buffer[stored++] = std::streambuf::traits_type::to_char_type(c);
        source->sbumpc();
    }
    // A max of 0 still gives an empty text; a negative one leaves the buffer untouched.
    if (max >= 0) buffer[stored] = '\0';
    return stored;
}
