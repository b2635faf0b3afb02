/*
 * Converts between GB18030 bytes and QString by way of UTF-8, with iconv doing the mapping. Both
 * directions share one conversion loop, and each caller supplies the replacement for a refused
 * sequence and the rule for how many input bytes to skip after it.
 */
#include "data/Gb18030.h"

#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace qinghe {
namespace {

// Owns the iconv descriptor, so it cannot be copied: two destructors would close the same one. If
// the open failed, run() gives an empty result.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter()
    {
        if (valid())
            iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts the whole input; a sequence iconv refuses is skipped (skipLength bytes) and replaced.
    template <typename SkipLength>
    QByteArray run(const QByteArray& input, const QByteArray& replacement, SkipLength skipLength)
    {
        QByteArray out;
        if (!valid() || input.isEmpty())
            return out;
        // Only a first guess: a refused byte grows to the three bytes of U+FFFD, so bad input can
        // outrun it and the loop enlarges the buffer.
        out.resize(input.size() * 2 + 16);
        char* in = const_cast<char*>(input.constData());
        size_t inLeft = static_cast<size_t>(input.size());
        char* dst = out.data();
        size_t outLeft = static_cast<size_t>(out.size());
        // Resizing may move the buffer, so dst is set again from its offset.
        const auto grow = [&](qsizetype extra) {
            const qsizetype used = dst - out.data();
            out.resize(out.size() + extra);
            dst = out.data() + used;
            outLeft = static_cast<size_t>(out.size() - used);
        };
        while (inLeft > 0) {
            if (iconv(cd_, &in, &inLeft, &dst, &outLeft) != static_cast<size_t>(-1))
                break;
            // iconv has already moved the pointers past what it converted, so the next round
            // carries on from there.
            if (errno == E2BIG) {
                grow(out.size() + 16);
                continue;
            }
            if (errno != EILSEQ && errno != EINVAL)
                break;
            // A bad or cut-off sequence: replace it and go on after it.
            if (outLeft < static_cast<size_t>(replacement.size()))
                grow(replacement.size() + 16);
            memcpy(dst, replacement.constData(), static_cast<size_t>(replacement.size()));
            dst += replacement.size();
            outLeft -= static_cast<size_t>(replacement.size());
            // Capped at what is left: a lead byte announcing four bytes with two remaining would
            // otherwise wrap the unsigned inLeft.
            const size_t skip = std::min(inLeft, skipLength(static_cast<unsigned char>(*in)));
            in += skip;
            inLeft -= skip;
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        // Flush any shift state (none for these encodings, but cheap).
        if (outLeft < 16)
            grow(16);
        iconv(cd_, nullptr, nullptr, &dst, &outLeft);
        out.resize(dst - out.data());
        return out;
    }

private:
    iconv_t cd_;
};

// Skipping the whole character gives one "?" for it, not one for each of its bytes.
size_t utf8Length(unsigned char lead)
{
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

} // namespace

QString fromGb18030(const QByteArray& bytes)
{
    Converter c("UTF-8", "GB18030");
    // Skipping a single byte lets decoding resume at the very next one: FF 41 gives U+FFFD and
    // then "A".
    return utf8Text(c.run(bytes, QByteArrayLiteral("\xEF\xBF\xBD"), [](unsigned char) { return size_t{1}; }));
}

QString utf8Text(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

QByteArray toGb18030(const QString& text)
{
    Converter c("GB18030", "UTF-8");
    return c.run(text.toUtf8(), QByteArrayLiteral("?"), utf8Length);
}

} // namespace qinghe
