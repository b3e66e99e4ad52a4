// Build step: unpacks a WOFF 1.0 font into the plain TrueType/OpenType file it wraps.
// FreeType inflates a WOFF file again at every open (the font database opens each face twice
// before the first frame), so the program ships the unpacked file instead.
// Usage: woff_to_sfnt <in.woff> <out.ttf>
#include <QByteArray>
#include <QFile>
#include <QSaveFile>
#include <QtEndian>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{

// One table as the WOFF directory lists it, with the five numbers in their stored order. `data`
// holds the unpacked bytes and is origLength long once main has checked it.
struct Table {
    quint32 tag = 0;
    quint32 offset = 0;
    quint32 compLength = 0;
    quint32 origLength = 0;
    quint32 checksum = 0;
    QByteArray data;
};

// Font files store numbers big-endian. Any byte position will do, aligned or not, but nothing is
// bounds-checked here, so the caller must know that four bytes exist from `at` on.
quint32 read32(const QByteArray &bytes, qsizetype at)
{
    return qFromBigEndian<quint32>(bytes.constData() + at);
}

quint16 read16(const QByteArray &bytes, qsizetype at)
{
    return qFromBigEndian<quint16>(bytes.constData() + at);
}

void append32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

void append16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToBigEndian(value, bytes);
    out.append(bytes, 2);
}

int fail(const char *message)
{
    std::fprintf(stderr, "woff_to_sfnt: %s\n", message);
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 3)
        return fail("usage: woff_to_sfnt <in.woff> <out.ttf>");
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly))
        return fail("cannot read the input");
    const QByteArray woff = in.readAll();

    constexpr qsizetype headerSize = 44;
    constexpr qsizetype entrySize = 20;
    // The size test comes first so that the fixed reads at 4 and 12 below stay inside the file.
    if (woff.size() < headerSize || !woff.startsWith("wOFF"))
        return fail("not a WOFF 1.0 file");
    const quint32 flavor = read32(woff, 4);
    const quint16 numTables = read16(woff, 12);
    // With 10 tables the file must hold at least 44 + 10 * 20 = 244 bytes, which keeps the
    // directory reads in the loop in range.
    if (numTables == 0 || woff.size() < headerSize + numTables * entrySize)
        return fail("truncated table directory");

    std::vector<Table> tables(numTables);
    for (quint16 i = 0; i < numTables; ++i) {
        const qsizetype at = headerSize + i * entrySize;
        Table &t = tables[i];
        t.tag = read32(woff, at);
        t.offset = read32(woff, at + 4);
        t.compLength = read32(woff, at + 8);
        t.origLength = read32(woff, at + 12);
        t.checksum = read32(woff, at + 16);
        // The sum is taken in 64 bits, since two large 32-bit values could wrap round and pass the
        // test.
        if (qint64(t.offset) + t.compLength > woff.size() || t.compLength > t.origLength)
            return fail("table outside the file");
        const QByteArray stored = woff.mid(t.offset, t.compLength);
        // Equal lengths mean that the table was stored without compression.
        if (t.compLength == t.origLength) {
            t.data = stored;
        } else {
            // qUncompress wants the expected size in front of the zlib stream.
            QByteArray framed;
            append32(framed, t.origLength);
            framed += stored;
            t.data = qUncompress(framed);
        }
        // Also catches a damaged stream, for which qUncompress returns an empty array.
        if (t.data.size() != qsizetype(t.origLength))
            return fail("a table does not unpack to its declared size");
    }

    // The table records go in ascending tag order, the data in the order the WOFF file kept it.
    std::vector<Table *> byTag;
    for (auto &t : tables)
        byTag.push_back(&t);
    std::sort(byTag.begin(), byTag.end(), [](const Table *a, const Table *b) { return a->tag < b->tag; });
    std::vector<Table *> byOffset = byTag;
    std::sort(byOffset.begin(), byOffset.end(),
              [](const Table *a, const Table *b) { return a->offset < b->offset; });

    // Finds the largest power of two not above numTables. For 10 tables the loop passes 2, 4 and 8
    // and stops at 16, so entrySelector is 3, searchRange is 8 * 16 = 128, and the last header
    // field becomes 160 - 128 = 32.
    quint16 entrySelector = 0;
    while ((2u << entrySelector) <= numTables)
        ++entrySelector;
    const quint16 searchRange = quint16((1u << entrySelector) * 16);

    std::vector<quint32> sfntOffset(numTables);
    // Data starts after the 12-byte header and a 16-byte record per table: at 172 for 10 tables.
    quint32 next = 12 + 16 * numTables;
    for (Table *t : byOffset) {
        // The pointer difference is the table's index in `tables`, which must not be resized while
        // these pointers are in use.
        sfntOffset[t - tables.data()] = next;
        // Rounds up to a multiple of four: 53 becomes 56, and 56 stays.
        next += (t->origLength + 3) & ~3u;
    }

    QByteArray out;
    out.reserve(next);
    append32(out, flavor);
    append16(out, numTables);
    append16(out, searchRange);
    append16(out, entrySelector);
    append16(out, quint16(numTables * 16 - searchRange));
    for (const Table *t : byTag) {
        append32(out, t->tag);
        append32(out, t->checksum);
        append32(out, sfntOffset[t - tables.data()]);
        append32(out, t->origLength);
    }
    for (const Table *t : byOffset) {
        out += t->data;
        // Must match the rounding above, or the recorded offsets would miss the data: 53 bytes get
        // 3 zeros, and the outer % 4 gives none to a length that already fits.
        out.append((4 - t->data.size() % 4) % 4, '\0');
    }

    // QSaveFile replaces the target only at commit, so a failed write leaves no partial font
    // behind.
    QSaveFile file(QString::fromLocal8Bit(argv[2]));
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.commit())
        return fail("cannot write the output");
    return 0;
}
