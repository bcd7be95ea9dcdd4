/*
 * Compresses answer bodies to gzip in one call and decides from the Accept-Encoding header whether
 * a client takes them.
 */
#include "gzipcodec.h"

#include <stdexcept>
#include <zlib.h>

namespace sim {

QByteArray Gzip::compress(const QByteArray &data)
{
    z_stream zs{};
    // 15 window bits plus 16: a gzip header and trailer rather than a zlib one.
    if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    QByteArray out;
    // deflateBound gives the largest size the result can need, so a single deflate call with
    // Z_FINISH can complete without a loop.
    out.resize(static_cast<qsizetype>(deflateBound(&zs, static_cast<uLong>(data.size()))));
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&zs, Z_FINISH);
    // The stream is ended before the result is checked, so the throw below does not leak zlib's
    // state.
    const qsizetype written = static_cast<qsizetype>(zs.total_out);
    deflateEnd(&zs);
    if (rc != Z_STREAM_END)
        throw std::runtime_error("deflate did not finish");
    out.truncate(written);
    return out;
}

// The first gzip, x-gzip or * entry decides: "br, gzip;q=0.5" is accepted, "br, gzip;q=0" is not.
// A q that is not a number reads as 0 and refuses.
bool Gzip::accepted(const SimRequest &request)
{
    for (const QByteArray &part : request.header("Accept-Encoding").split(',')) {
        const QList<QByteArray> pieces = part.split(';');
        const QByteArray coding = pieces.first().trimmed().toLower();
        if (coding != "gzip" && coding != "x-gzip" && coding != "*")
            continue;
        for (qsizetype i = 1; i < pieces.size(); ++i) {
            const QByteArray param = pieces[i].trimmed();
            if (param.startsWith("q=") && param.mid(2).toDouble() <= 0)
                return false;
        }
        return true;
    }
    return false;
}

} // namespace sim
