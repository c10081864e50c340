// Text files and the pending failure, one file for every host: lines end at
// CR, LF or CR LF, a Ctrl-Z ends the files that keep the DOS rule, a line is
// cut at 255 characters. Text goes through the file's own buffer, never a byte
// per call to the host, whose files do the raw reads and writes. Two parts are
// built only where they can be: the copy that holds back a file's own bytes
// until something else comes (ZAV_COPIES_FILE_HEADS, a host that can read a
// file at any place), and the CRs turned into LFs sixteen bytes at a step (a
// processor with SSE2; eight elsewhere).
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

#include "base/byte_search.h"
#include "platform/host.h"
#include "platform/platform.h"

namespace platform {

namespace {

// One for the whole program: a failure stays until the caller tests it, and
// while it is pending reads yield nothing and writes do nothing.
bool ioFailed = false;

// A file is read and written in blocks of 64 KiB at first (or the whole buffer
// where it is smaller), twice as large after each whole block up to the whole
// buffer: a short file costs no more reading or memory than before, a long one
// far fewer and larger calls to the host.
constexpr int firstBlockSize = textBufferSize < (1 << 16) ? textBufferSize : 1 << 16;
static_assert(textBufferSize % firstBlockSize == 0);

void growBlock(TextFile& file) {
    if (file.blockSize < textBufferSize) file.blockSize *= 2;
}

void fail() { ioFailed = true; }

void resetText(TextFile& file) {
    file.handle = host::noHandle;
    file.writing = false;
    file.atEnd = true;
    file.ctrlZEnds = false;
    file.lineCut = false;
    file.bufferStart = 0;
    file.bufferEnd = 0;
    file.blockSize = firstBlockSize;
#if ZAV_COPIES_FILE_HEADS
    file.bufferOrigin = 0;
    file.endedWithLineFeed = false;
    file.heldBackOf = nullptr;
    file.heldBack = 0;
#endif
}

// Where the buffer's first byte stands in the file moves on by `count`.
#if ZAV_COPIES_FILE_HEADS
void moveOrigin(TextFile& file, int count) { file.bufferOrigin += count; }
// Where the read position stands in the file.
int64_t positionOf(const TextFile& file) { return file.bufferOrigin + file.bufferStart; }
#else
void moveOrigin(TextFile&, int) {}
#endif

// Reads the next block; false at the end of the file or on a failure.
bool fillBuffer(TextFile& file) {
    moveOrigin(file, file.bufferEnd);
    file.bufferStart = 0;
    file.bufferEnd = 0;
    if (file.atEnd) return false;
    int n = host::readSome(file.handle, file.buffer, file.blockSize);
    if (n < 0) {
        fail();
        return false;
    }
    if (n == 0) {
        file.atEnd = true;
        return false;
    }
    if (n == file.blockSize) growBlock(file);
    file.bufferEnd = n;
    return true;
}

bool peekByte(TextFile& file, char& c) {
    if (file.bufferStart == file.bufferEnd && !fillBuffer(file)) return false;
    c = file.buffer[file.bufferStart];
    return true;
}

bool endsFile(const TextFile& file, char c) { return c == endOfFileMark && file.ctrlZEnds; }
bool isLineEnd(const TextFile& file, char c) { return c == '\r' || c == '\n' || endsFile(file, c); }

// How many of the `count` bytes come before the first line end.
#ifdef __SSE2__
// Where the processor has vectors: every kind of byte that ends a line looked
// for at once, sixteen bytes at a step, the last step ending on the last byte
// (its bytes before the step's start left out).
int untilLineEnd(const TextFile& file, const char* bytes, int count) {
    if (count < 16) {
        for (int j = 0; j < count; ++j)
            if (isLineEnd(file, bytes[j])) return j;
        return count;
    }
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i eof = _mm_set1_epi8(file.ctrlZEnds ? endOfFileMark : '\n');
    auto endsAt = [&](int at) {
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
        return _mm_movemask_epi8(
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(b, lf), _mm_cmpeq_epi8(b, cr)), _mm_cmpeq_epi8(b, eof)));
    };
    int j = 0;
    for (; j + 16 <= count; j += 16)
        if (int ends = endsAt(j)) return j + __builtin_ctz(static_cast<unsigned>(ends));
    if (j == count) return count;
    unsigned ends = static_cast<unsigned>(endsAt(count - 16)) >> (j - (count - 16));
    return ends != 0 ? j + __builtin_ctz(ends) : count;
}
#else
// By searches for each kind of byte that ends a line.
int untilLineEnd(const TextFile& file, const char* bytes, int count) {
    const char* end = findByte(bytes, bytes + count, '\n');
    end = findByte(bytes, end, '\r');
    if (file.ctrlZEnds) end = findByte(bytes, end, endOfFileMark);
    return static_cast<int>(end - bytes);
}
#endif

// Takes the line end that stands at the read position: CR, LF, CR LF, or a
// Ctrl-Z, after which the file is at its end.
void takeLineEnd(TextFile& file) {
    char ending;
    if (!peekByte(file, ending)) return;
    if (endsFile(file, ending)) {
        file.atEnd = true;
        file.bufferStart = file.bufferEnd;
        return;
    }
    ++file.bufferStart;
#if ZAV_COPIES_FILE_HEADS
    file.endedWithLineFeed = ending == '\n';
#endif
    char next;
    if (ending == '\r' && peekByte(file, next) && next == '\n') ++file.bufferStart;
}

// Goes through the rest of a line that was cut at 255 characters, handing its
// bytes to `to` when one is given, and takes its line end.
void passRestOfLine(TextFile& file, TextFile* to) {
    file.lineCut = false;
    while (file.bufferStart < file.bufferEnd || fillBuffer(file)) {
        const char* bytes = file.buffer + file.bufferStart;
        int available = file.bufferEnd - file.bufferStart;
        int k = untilLineEnd(file, bytes, available);
        if (to) writeText(*to, bytes, k);
        file.bufferStart += k;
        if (k < available) return takeLineEnd(file);
    }
}

void flushText(TextFile& file) {
    int count = file.bufferEnd;
    file.bufferEnd = 0;
    if (count > 0 && host::writeWhole(file.handle, file.buffer, count) < count) fail();
}

bool readableText(TextFile& file) {
    if (file.handle != host::noHandle && !file.writing) return true;
    fail();
    return false;
}

// What a copy held back goes to it, from its file, before anything else:
// read again in pieces of a quarter of the buffer (as fast as larger ones,
// and a long copy touches no more of its buffer's memory than before), each
// written but the last, which stays in the buffer, so that the writes after
// it keep to whole pages as the others do.
#if ZAV_COPIES_FILE_HEADS
void writeHeldBack(TextFile& copy) {
    const TextFile* source = copy.heldBackOf;
    copy.heldBackOf = nullptr;
    if (!source || copy.heldBack == 0) return;
    constexpr int piece = textBufferSize / 4;
    if (copy.blockSize < piece) copy.blockSize = piece;
    for (int64_t at = 0; at < copy.heldBack && !ioFailed;) {
        if (copy.bufferEnd > 0) flushText(copy);
        int64_t left = copy.heldBack - at;
        int n = host::readAt(source->handle, copy.buffer, left < piece ? static_cast<int>(left) : piece, at);
        if (n <= 0) return fail();   // the file is shorter than what was read of it
        copy.bufferEnd = n;
        at += n;
    }
}

// Whether the copy holds back the file's bytes so far, to be written later.
bool holdsBack(const TextFile& copy, const TextFile& source) { return copy.heldBackOf == &source; }
// Whether it holds back any file's bytes, which go to it before its own.
bool holdsBack(const TextFile& copy) { return copy.heldBackOf != nullptr; }
#else
void writeHeldBack(TextFile&) {}
[[maybe_unused]] bool holdsBack(const TextFile&) { return false; }
#endif

// Whether `count` bytes go into the file's buffer as writeText would put them
// there, without filling it up (writeText then writes it) or failing.
[[maybe_unused]] bool leavesRoom(const TextFile& file, int count) {
    return !ioFailed && file.handle != host::noHandle && file.writing && !holdsBack(file) &&
           count < file.blockSize - file.bufferEnd;
}


}  // namespace

bool takeIoFailure() {
    bool failed = ioFailed;
    ioFailed = false;
    return failed;
}

void clearIoFailure() { ioFailed = false; }

bool ioFailurePending() { return ioFailed; }

namespace host {
void noteIoFailure() {
    ioFailed = true;
    keepFailureReason();
}
}  // namespace host

void openTextForReading(TextFile& file, const FileName& dosName, TextRules rules) {
    resetText(file);
    file.handle = host::openExisting(dosName);
    if (file.handle == host::noHandle) return fail();
    file.atEnd = false;
    file.ctrlZEnds = rules == TextRules::Dos || host::hostTextEndsAtCtrlZ;
}

void createText(TextFile& file, const FileName& dosName) {
    resetText(file);
    file.handle = host::createFile(dosName);
    if (file.handle == host::noHandle) return fail();
    file.writing = true;
    file.atEnd = false;
}

void createCopyOf(TextFile& copy, const FileName& dosName, TextFile& source) {
    createText(copy, dosName);
#if ZAV_COPIES_FILE_HEADS
    if (copy.handle != host::noHandle && source.handle != host::noHandle && !source.writing &&
        positionOf(source) == 0 && host::isPlainFile(source.handle))
        copy.heldBackOf = &source;
#else
    (void)source;
#endif
}

void readLine(TextFile& file, LongText& line) {
    line.clear();
    if (ioFailed || !readableText(file)) return;
    if (file.lineCut) passRestOfLine(file, nullptr);
    while (file.bufferStart < file.bufferEnd || fillBuffer(file)) {
        const char* bytes = file.buffer + file.bufferStart;
        int available = file.bufferEnd - file.bufferStart;
        int room = LongText::capacity - line.size();
        int k = untilLineEnd(file, bytes, available < room ? available : room);
        line.append(bytes, k);
        file.bufferStart += k;
        if (k < available && isLineEnd(file, bytes[k])) return takeLineEnd(file);
        if (k == room) {
            // The line goes on past 255 characters: the rest waits for the next
            // read, which passes over it, or for copyRestOfLine.
            // The file may be read to its end while bytes of it still wait in
            // the buffer: only a byte that follows tells that the line goes on.
            char next;
            bool more = peekByte(file, next);
            if (more && isLineEnd(file, next)) return takeLineEnd(file);
            file.lineCut = more;
            return;
        }
    }
    if (ioFailed) line.clear();  // a failed read drops the line
}

bool lineWasCut(const TextFile& file) { return file.lineCut; }

void copyRestOfLine(TextFile& from, TextFile& to) {
    if (ioFailed || !from.lineCut) return;
    passRestOfLine(from, &to);
}

void copyLineRead(TextFile& from, const LongText& line, TextFile& to) {
#if ZAV_COPIES_FILE_HEADS
    // A whole line that ended with the host's line end is the file's own bytes.
    if (holdsBack(to, from) && lineEndIsLf && !from.lineCut && from.endedWithLineFeed &&
        positionOf(from) - to.heldBack == line.size() + 1) {
        to.heldBack = positionOf(from);
        return;
    }
#endif
#ifndef ZAV_MSDOS
    // A whole line that leaves room in the copy's buffer goes there with its
    // line end in one step.
    int length = line.size();
    if (!from.lineCut && leavesRoom(to, length + lineEndLength)) {
        char* at = to.buffer + to.bufferEnd;
        std::memcpy(at, line.data(), static_cast<size_t>(length));
        std::memcpy(at + length, lineEnd, lineEndLength);
        to.bufferEnd += length + lineEndLength;
        return;
    }
#endif
    writeText(to, line.data(), line.size());
    copyRestOfLine(from, to);
    writeLineEnd(to);
}

namespace {

// A memory page, or the whole buffer where that is smaller (MS-DOS).
constexpr int pageSize = firstBlockSize < 4096 ? firstBlockSize : 4096;
static_assert(firstBlockSize % pageSize == 0);

// A long stretch goes to the file from where it lies, without passing through
// the copy's buffer. Every write but the last stays a whole number of pages, so
// that the next one starts on a page: the buffer is topped up to the next page
// first and what is left past the last whole page goes into the buffer.
void writeStraight(TextFile& copy, const char* bytes, int count) {
#ifndef ZAV_MSDOS
    // Short, and room for it in the buffer: there in one step.
    if (count < copy.blockSize / 2 && leavesRoom(copy, count)) {
        std::memcpy(copy.buffer + copy.bufferEnd, bytes, static_cast<size_t>(count));
        copy.bufferEnd += count;
        return;
    }
#endif
    // Short, or no whole page left once the buffer is topped up (a small
    // buffer, as on MS-DOS): through the buffer.
    if (count < copy.blockSize / 2) return writeText(copy, bytes, count);
    int topUp = (pageSize - copy.bufferEnd % pageSize) % pageSize;
    if (count - topUp < pageSize) return writeText(copy, bytes, count);
    if (ioFailed) return;
    if (copy.handle == host::noHandle || !copy.writing) return fail();
    writeText(copy, bytes, topUp);
    bytes += topUp;
    count -= topUp;
    flushText(copy);
    if (ioFailed) return;
    int straight = count - count % pageSize;
    if (straight > 0 && host::writeWhole(copy.handle, bytes, straight) < straight) fail();
    writeText(copy, bytes + straight, count - straight);
}

// Every CR of the bytes becomes an LF (CR XOR 7 is LF), sixteen bytes at a
// step with vectors, else eight: there a byte that is zero after the XOR with
// CRs gets its high bit alone set in t, exactly.
[[maybe_unused]] void turnCrsIntoLfs(char* bytes, int count) {
    int i = 0;
#if defined(__SSE2__) || defined(_M_X64)
    // Sixteen bytes at a step where the processor has vectors.
    const __m128i crVector = _mm_set1_epi8('\r');
    const __m128i sevens = _mm_set1_epi8(7);
    for (; i + 16 <= count; i += 16) {
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        b = _mm_xor_si128(b, _mm_and_si128(_mm_cmpeq_epi8(b, crVector), sevens));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + i), b);
    }
#endif
    constexpr uint64_t lowSeven = 0x7F7F7F7F7F7F7F7FULL;
    constexpr uint64_t crs = 0x0D0D0D0D0D0D0D0DULL;
    for (; i + 8 <= count; i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        uint64_t v = word ^ crs;
        uint64_t t = ~(((v & lowSeven) + lowSeven) | v | lowSeven);
        if (t == 0) continue;
        word ^= (t >> 7) * 0x07;
        std::memcpy(bytes + i, &word, 8);
    }
    for (; i < count; ++i)
        if (bytes[i] == '\r') bytes[i] = '\n';
}

// Lines that end with LFs or CR LFs, for a host whose line end is CR LF: each
// LF that no CR goes before gets one. Line by line into the copy's buffer,
// where there is room for the line, through writeText where there is not.
void copyAddingCrs(TextFile& copy, const char* bytes, const char* end) {
    if (ioFailed) return;
    if (copy.handle == host::noHandle || !copy.writing) return fail();
    while (bytes < end) {
        const char* lineFeed = findByte(bytes, end, '\n');
        if (lineFeed == end) return writeText(copy, bytes, static_cast<int>(end - bytes));   // every line has its LF
        int length = static_cast<int>(lineFeed - bytes);
        if (length > 0 && lineFeed[-1] == '\r') --length;
        if (copy.blockSize - copy.bufferEnd < length + 2) {
            writeText(copy, bytes, length);
            writeText(copy, "\r\n", 2);
            if (ioFailed) return;
        } else {
            char* to = copy.buffer + copy.bufferEnd;
            copyBytes(to, bytes, static_cast<size_t>(length));
            to[length] = '\r';
            to[length + 1] = '\n';
            copy.bufferEnd += length + 2;
        }
        bytes = lineFeed + 1;
    }
}

// Lines passed whole, written with the host's line end in place of their own,
// in as few pieces as it takes. They lie in the read buffer and are read no
// more, so a CR that ends a line alone becomes the LF there.
void copyPassedLines(TextFile& copy, char* bytes, int count, LineEnds ends) {
    char* end = bytes + count;
    if constexpr (lineEndIsLf) {
        if (ends == LineEnds::lineFeeds) return writeStraight(copy, bytes, count);
        // Lines that all end with a CR alone (no LF among them) become LF
        // lines in one sweep.
        if (ends == LineEnds::any && !std::memchr(bytes, '\n', static_cast<size_t>(count))) {
            turnCrsIntoLfs(bytes, count);
            return writeStraight(copy, bytes, count);
        }
        char* piece = bytes;
        for (char* at = bytes; at < end; ++at) {
            at = static_cast<char*>(std::memchr(at, '\r', static_cast<size_t>(end - at)));
            if (!at) break;
            if (at + 1 < end && at[1] == '\n') {
                // The CR of a CR LF goes: what lies before it is one piece.
                writeStraight(copy, piece, static_cast<int>(at - piece));
                piece = at + 1;
                continue;
            }
            *at = '\n';
        }
        return writeStraight(copy, piece, static_cast<int>(end - piece));
    }
    if (ends == LineEnds::crLfs) return writeStraight(copy, bytes, count);
    if (ends != LineEnds::any) return copyAddingCrs(copy, bytes, end);
    while (bytes < end && !ioFailed) {
        char* lineEnd = bytes;
        while (lineEnd < end && *lineEnd != '\n' && *lineEnd != '\r') ++lineEnd;
        if (lineEnd == end) return;   // cannot happen: every line passed has its end
        writeText(copy, bytes, static_cast<int>(lineEnd - bytes));
        writeLineEnd(copy);
        bytes = lineEnd + 1;
        if (*lineEnd == '\r' && bytes < end && *bytes == '\n') ++bytes;
    }
}

// A rest too short to hold a whole line of the longest kind that is read
// (255 characters and a CR LF) moves to the buffer's front, ending on a cache
// line where the read behind it starts, and the space behind it is filled:
// a reader that takes whole lines then finds the line cut by the buffer's end
// whole.
void topUp(TextFile& file) {
    int rest = file.bufferEnd - file.bufferStart;
    if (rest >= LongText::capacity + 2 || file.atEnd) return;
    int kept = (rest + 63) & ~63;
    std::memmove(file.buffer + kept - rest, file.buffer + file.bufferStart, static_cast<size_t>(rest));
    moveOrigin(file, file.bufferStart - (kept - rest));
    file.bufferStart = kept - rest;
    file.bufferEnd = kept;
    int wanted = file.blockSize - kept;
    int n = host::readSome(file.handle, file.buffer + kept, wanted);
    if (n < 0) return fail();
    if (n == 0) file.atEnd = true;
    if (n == wanted) growBlock(file);
    file.bufferEnd += n;
}

}  // namespace

ReadAhead readAhead(TextFile& file) {
    if (ioFailed || file.handle == host::noHandle || file.writing || file.lineCut) return {file.buffer, 0};
    topUp(file);
    if (ioFailed) return {file.buffer, 0};
    return {file.buffer + file.bufferStart, file.bufferEnd - file.bufferStart};
}

void takeWholeLines(TextFile& file, int count, LineEnds ends, TextFile* copy) {
    if (count <= 0) return;
#if ZAV_COPIES_FILE_HEADS
    if (copy && holdsBack(*copy, file) && lineEndIsLf && ends == LineEnds::lineFeeds) {
        copy->heldBack = positionOf(file) + count;
        copy = nullptr;
    }
#endif
    if (copy) {
        writeHeldBack(*copy);
        copyPassedLines(*copy, file.buffer + file.bufferStart, count, ends);
    }
    file.bufferStart += count;
}

bool endOfText(TextFile& file) {
    if (ioFailed || !readableText(file)) return false;
    if (file.lineCut) passRestOfLine(file, nullptr);
    char next;
    if (!peekByte(file, next)) return !ioFailed;
    if (!endsFile(file, next)) return false;
    file.atEnd = true;
    file.bufferStart = file.bufferEnd;
    return true;
}

void writeText(TextFile& file, const char* bytes, int count) {
    if (ioFailed || count <= 0) return;
    if (file.handle == host::noHandle || !file.writing) return fail();
#if ZAV_COPIES_FILE_HEADS
    if (file.heldBackOf) writeHeldBack(file);
#endif
    while (count > 0) {
        int room = file.blockSize - file.bufferEnd;
        int n = count < room ? count : room;
        std::memcpy(file.buffer + file.bufferEnd, bytes, static_cast<size_t>(n));
        file.bufferEnd += n;
        bytes += n;
        count -= n;
        if (file.bufferEnd < file.blockSize) continue;
        flushText(file);
        growBlock(file);
        if (ioFailed) return;
    }
}

void writeLineEnd(TextFile& file) { writeText(file, lineEnd, lineEndLength); }

void closeText(TextFile& file) {
    if (file.handle == host::noHandle) return;
    // What was written before a failure still reaches the file.
    writeHeldBack(file);
    if (file.writing) flushText(file);
    if (!host::closeHandle(file.handle)) fail();
    resetText(file);
}

void abandonText(TextFile& file) {
#if ZAV_COPIES_FILE_HEADS
    file.heldBackOf = nullptr;
#endif
    if (file.writing) file.bufferEnd = 0;
    closeText(file);
}

}  // namespace platform
