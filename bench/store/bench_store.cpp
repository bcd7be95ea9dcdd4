// Store speed, each figure against a baseline measured in the same run:
// - opening a box of 100,000 products (the index-only open: checksums, frame walk and a check
//   of every record that builds none) vs reading them from SQLite (WAL, one row each) into the
//   same struct; the parse rate (file bytes / open time); and reading all 100,000 products'
//   values from the open box vs the same SQLite read;
// - one durable put of a sale-sized record vs a bare write + fdatasync of the same bytes;
// - compacting a box of 1,000,000 frames vs copying a file of the same size (+ fdatasync).
//
// usage: bench_store [FOLDER [open|put|compact]]
//   FOLDER: where the files go (a temporary folder under the system's by default).

#include "common/log.h"
#include "records/storedrecords.h"
#include "store/box.h"
#include "store/recordadapter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <climits>
#include <ctime>
#include <cstdio>
#include <fcntl.h>
#include <malloc.h>
#include <sqlite3.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kProducts = 100000;
// Puts in the timed loop, each paired with one baseline write.
constexpr int kPuts = 1000;
// Frames written to each compaction box, whatever the number of distinct keys.
constexpr int kFrames = 1000000;

// Flushes each figure at once: a failed check later calls std::abort(), which need not write out
// buffered output.
void result(const char *name, double value, const char *unit)
{
    std::printf("RESULT %s %.3f %s\n", name, value, unit);
    std::fflush(stdout);
}

// Sorts its own copy, which must not be empty. With 1,000 puts it takes the element at index 500,
// the upper of the two middle ones; with three compaction runs, the second.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double fastest(const std::vector<double> &v)
{
    return *std::min_element(v.begin(), v.end());
}

// Counts the processor time of the calling thread only. Waiting for the disk and work done on
// other threads do not show up in it.
double threadCpuMs()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

double g_lastCpuMs = 0; // processor time of the last timed call, for the notes

// Runs f once and returns its wall time in milliseconds. Results leave f through captured
// references. The processor clock is read outside the wall-clock span, and its figure stays in
// g_lastCpuMs only until the next call, so it must be fetched right after this one.
template <class F>
double timedMs(F &&f)
{
    const double cpu = threadCpuMs();
    QElapsedTimer t;
    t.start();
    f();
    const double wall = double(t.nsecsElapsed()) / 1e6;
    g_lastCpuMs = threadCpuMs() - cpu;
    return wall;
}

// Builds product i from its index alone, so the box and the SQLite table are filled from equal
// data.
Product productNo(int i)
{
    Product p;
    p.id = 1000 + i;
    p.name = QStringLiteral("Product %1 - Family Size").arg(i);
    p.sku = QStringLiteral("SKU-%1").arg(i, 6, 10, QLatin1Char('0'));
    // Multiples of 3 are variable products and get the variation fields below. The rest leave
    // those unset, so both stores also have missing values to handle.
    p.type = i % 3 ? QStringLiteral("single") : QStringLiteral("variable");
    p.image = QStringLiteral("https://shop.example/img/%1.png").arg(i);
    // Prices cycle from 100.00 to 999.00. Product 951 costs 151.00 and, as a multiple of 3, has a
    // variation price of 151.50.
    p.sellPrice = QString::number(100 + i % 900) + QStringLiteral(".00");
    p.currentStock = double(i % 250);
    p.groupPrices = {{1, 95.0 + i % 7}, {2, 90.0}};
    if (i % 3 == 0) {
        p.variationId = 500000 + i;
        p.variationPrice = QStringLiteral("%1.50").arg(100 + i % 900);
    }
    p.categoryId = i % 40;
    p.categoryName = QStringLiteral("Category %1").arg(i % 40);
    p.brandId = i % 25;
    p.brandName = QStringLiteral("Brand %1").arg(i % 25);
    p.unitShortName = QStringLiteral("Pcs");
    return p;
}

// ---- 1. open 100k products vs SQLite ------------------------------------------------------

void sqliteCheck(int rc, sqlite3 *db)
{
    // A step reports success as a row or as done, not as OK, so all three codes pass. Anything
    // else ends the program with SQLite's own message.
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
}

// SQLITE_STATIC makes SQLite use the bytes in place without copying them, so keep owns the UTF-8
// form and must live until the statement has been stepped. A missing value is bound as NULL.
void bindText(sqlite3_stmt *st, int col, const std::optional<QString> &s, std::vector<QByteArray> &keep)
{
    if (!s) {
        sqlite3_bind_null(st, col);
        return;
    }
    keep.push_back(s->toUtf8());
    sqlite3_bind_text(st, col, keep.back().constData(), int(keep.back().size()), SQLITE_STATIC);
}

void bindInt(sqlite3_stmt *st, int col, const std::optional<qint64> &v)
{
    v ? sqlite3_bind_int64(st, col, *v) : sqlite3_bind_null(st, col);
}

// Fills the baseline table with one row per product. The column order here is a contract with
// readSqlite, which selects all columns and reads them by position: parameters count from 1,
// result columns from 0.
void writeSqlite(const QString &path, const std::vector<Product> &products)
{
    sqlite3 *db = nullptr;
    sqliteCheck(sqlite3_open(QFile::encodeName(path).constData(), &db), db);
    sqliteCheck(sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr), db);
    sqliteCheck(sqlite3_exec(db,
                             "CREATE TABLE products (id INTEGER, name TEXT, sku TEXT, type TEXT, image TEXT, "
                             "sell_price TEXT, current_stock REAL, currency TEXT, group_prices BLOB, variation_price TEXT, "
                             "variation_id INTEGER, category_id INTEGER, category_name TEXT, brand_id INTEGER, "
                             "brand_name TEXT, unit_short_name TEXT)",
                             nullptr, nullptr, nullptr),
                db);
    // One transaction around all the inserts. Without it each row would be a commit of its own and
    // building the table would take far longer.
    sqliteCheck(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
    sqlite3_stmt *st = nullptr;
    sqliteCheck(sqlite3_prepare_v2(db, "INSERT INTO products VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)", -1, &st, nullptr), db);
    for (const Product &p : products) {
        std::vector<QByteArray> keep;
        // A row keeps at most eleven byte arrays, ten texts and the packed prices, so the list
        // never has to grow.
        keep.reserve(16);
        sqlite3_bind_int64(st, 1, p.id);
        bindText(st, 2, p.name, keep);
        bindText(st, 3, p.sku, keep);
        bindText(st, 4, p.type, keep);
        bindText(st, 5, p.image, keep);
        bindText(st, 6, p.sellPrice, keep);
        sqlite3_bind_double(st, 7, p.currentStock);
        bindText(st, 8, p.currency, keep);
        // Group prices as packed (id, price) pairs: the cheapest form to decode.
        QByteArray prices;
        for (auto it = p.groupPrices.cbegin(); it != p.groupPrices.cend(); ++it) {
            const qint64 k = it.key();
            const double v = it.value();
            // Each pair takes 16 bytes in the machine's own byte order, so the two group prices of
            // a product make 32 bytes. The reader splits the blob the same way.
            prices.append(reinterpret_cast<const char *>(&k), 8).append(reinterpret_cast<const char *>(&v), 8);
        }
        // Stored in keep for the same reason as the texts: the blob is bound without a copy.
        keep.push_back(prices);
        sqlite3_bind_blob(st, 9, keep.back().constData(), int(keep.back().size()), SQLITE_STATIC);
        bindText(st, 10, p.variationPrice, keep);
        bindInt(st, 11, p.variationId);
        bindInt(st, 12, p.categoryId);
        bindText(st, 13, p.categoryName, keep);
        bindInt(st, 14, p.brandId);
        bindText(st, 15, p.brandName, keep);
        bindText(st, 16, p.unitShortName, keep);
        sqliteCheck(sqlite3_step(st), db);
        // Makes the statement ready for the next row. Bindings survive a reset, but every column
        // is bound again for each product, NULL included, so no value carries over.
        sqlite3_reset(st);
    }
    // The statement has to go before the connection: sqlite3_close refuses to close while one is
    // still open.
    sqlite3_finalize(st);
    sqliteCheck(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    sqlite3_close(db);
}

// Copies the text into a QString, because SQLite's own buffer is valid only until the next step.
QString columnText(sqlite3_stmt *st, int col)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, col)), sqlite3_column_bytes(st, col));
}

// Keeps NULL apart from an empty text, so an unset field comes back unset.
std::optional<QString> columnOptText(sqlite3_stmt *st, int col)
{
    if (sqlite3_column_type(st, col) == SQLITE_NULL)
        return std::nullopt;
    return columnText(st, col);
}

std::optional<qint64> columnOptInt(sqlite3_stmt *st, int col)
{
    if (sqlite3_column_type(st, col) == SQLITE_NULL)
        return std::nullopt;
    return sqlite3_column_int64(st, col);
}

// The whole SQLite side of the comparison: opening, preparing, reading each row into a Product and
// closing all fall within the caller's timed call.
std::vector<Product> readSqlite(const QString &path)
{
    std::vector<Product> out;
    sqlite3 *db = nullptr;
    // Without the create flag a wrong path is an error, not a new empty database.
    sqliteCheck(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr), db);
    sqlite3_stmt *st = nullptr;
    sqliteCheck(sqlite3_prepare_v2(db, "SELECT * FROM products", -1, &st, nullptr), db);
    while (sqlite3_step(st) == SQLITE_ROW) {
        Product p;
        p.id = sqlite3_column_int64(st, 0);
        p.name = columnText(st, 1);
        p.sku = columnText(st, 2);
        p.type = columnText(st, 3);
        p.image = columnOptText(st, 4);
        p.sellPrice = columnOptText(st, 5);
        p.currentStock = sqlite3_column_double(st, 6);
        p.currency = columnText(st, 7);
        const char *blob = static_cast<const char *>(sqlite3_column_blob(st, 8));
        // Walks the blob in whole pairs: 32 bytes give i = 0 and 16. An empty blob has size 0, so
        // its pointer is never used.
        for (int i = 0, n = sqlite3_column_bytes(st, 8); i + 16 <= n; i += 16) {
            qint64 k;
            double v;
            // The blob need not be aligned for 8-byte values, so they are copied out and not read
            // through a cast pointer.
            std::memcpy(&k, blob + i, 8);
            std::memcpy(&v, blob + i + 8, 8);
            p.groupPrices.insert(k, v);
        }
        p.variationPrice = columnOptText(st, 9);
        p.variationId = columnOptInt(st, 10);
        p.categoryId = columnOptInt(st, 11);
        p.categoryName = columnOptText(st, 12);
        p.brandId = columnOptInt(st, 13);
        p.brandName = columnOptText(st, 14);
        p.unitShortName = columnOptText(st, 15);
        out.push_back(std::move(p));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

// Writes the same products to a box and to SQLite, then times three things in each run: opening
// the box, reading its values, and both together, next to the SQLite read. Each side's fastest run
// goes into the ratios.
void benchOpen(const QString &dir, const RecordRegistry &registry)
{
    std::vector<Product> products;
    products.reserve(kProducts);
    std::vector<Value> values;
    values.reserve(kProducts);
    for (int i = 0; i < kProducts; ++i) {
        products.push_back(productNo(i));
        // The record is made from a copy, as products is still needed for SQLite.
        values.push_back(Value::record(products.back()));
    }
    // The box is a temporary, gone at the end of this statement, so the timed opens below start
    // with no box object left from the writing.
    Box::open(dir, QStringLiteral("products_box"), &registry, RecordTypeId<Product>::value)->addAll(std::move(values));
    const QString dbPath = dir + QStringLiteral("/products.sqlite");
    writeSqlite(dbPath, products);
    // Measure on a heap like the program's at start-up, not one full of the builder's holes.
    products = {};
    values = {};
    malloc_trim(0);
    const qint64 fileBytes = QFile(dir + QStringLiteral("/products_box.box")).size();

    // What was read is released outside the timed part, on both sides. The fastest of several
    // runs is kept: on a shared machine the slower ones measure the neighbours.
    std::vector<double> boxMs, boxValuesMs, valuesMs, sqliteMs, boxCpuMs, sqliteCpuMs;
    for (int run = 0; run < 15; ++run) {
        std::unique_ptr<Box> box;
        boxMs.push_back(timedMs([&] { box = Box::open(dir, QStringLiteral("products_box"), &registry, RecordTypeId<Product>::value); }));
        boxCpuMs.push_back(g_lastCpuMs);
        // Confirms that the timed open really found all the products; a figure for a partial box
        // would mean nothing.
        if (box->length() != kProducts)
            std::abort();
        QList<Product> values;
        valuesMs.push_back(timedMs([&] { values = box->values<Product>(); }));
        if (values.size() != kProducts)
            std::abort();
        values.clear();
        // Released before the next timed call. Otherwise assigning the new box would destroy the
        // old one inside the measurement.
        box.reset();
        // Opens the box afresh and reads every value, the closest match to the SQLite side, which
        // also ends with all products in memory.
        boxValuesMs.push_back(timedMs([&] {
            box = Box::open(dir, QStringLiteral("products_box"), &registry, RecordTypeId<Product>::value);
            values = box->values<Product>();
        }));
        box.reset();
        values.clear();
        std::vector<Product> rows;
        sqliteMs.push_back(timedMs([&] { rows = readSqlite(dbPath); }));
        sqliteCpuMs.push_back(g_lastCpuMs);
        if (rows.size() != size_t(kProducts))
            std::abort();
    }
    const double box = fastest(boxMs), sql = fastest(sqliteMs);
    std::printf("# processor time, fastest run: store open %.1f ms, sqlite read %.1f ms\n", fastest(boxCpuMs), fastest(sqliteCpuMs));
    result("store_open_100k_products", box, "ms");
    result("store_open_and_values_100k_products", fastest(boxValuesMs), "ms");
    result("sqlite_read_100k_products", sql, "ms");
    // Store time over SQLite time: below 1 the store is faster.
    result("store_open_vs_sqlite", box / sql, "ratio");
    result("store_open_and_values_vs_sqlite", fastest(boxValuesMs) / sql, "ratio");
    result("store_values_100k_products", fastest(valuesMs), "ms");
    result("store_values_vs_sqlite", fastest(valuesMs) / sql, "ratio");
    result("store_box_file_size", double(fileBytes) / 1e6, "MB");
    // Megabytes over seconds: a 30 MB file opened in 60 ms gives 30 / 0.06 = 500 MB/s.
    result("store_open_parse_rate", double(fileBytes) / 1e6 / (box / 1000.0), "MB/s");
}

// ---- 2. durable put vs write + fdatasync --------------------------------------------------

Sale saleNo(int i)
{
    Sale s;
    // The number fills eight hexadecimal digits, so sale 255 starts with 000000ff. Keys are
    // distinct and equally long.
    s.localId = QStringLiteral("%1-4d5a-4b6c-8d7e-9f0a1b2c3d4e").arg(i, 8, 16, QLatin1Char('0'));
    s.transactionDate = QDateTime::currentDateTime();
    for (int n = 0; n < 5; ++n) {
        SaleItem item;
        item.productId = 1000 + n;
        item.quantity = 1 + n;
        item.unitPrice = 350.5;
        // Quantities 1 to 5 add up to 15, so the five lines bring 350.5 * 15 = 5257.5 to the
        // total.
        item.lineTotal = 350.5 * item.quantity;
        item.productName = QStringLiteral("Product %1 - Family Size").arg(n);
        item.variationId = 500000 + n;
        item.unitShortName = QStringLiteral("Pcs");
        s.products.append(item);
        s.finalTotal += item.lineTotal;
    }
    s.contactId = 1;
    s.taxRateId = 1;
    s.taxAmount = 7.5;
    // Set after the loop, once the total is complete.
    s.payments = {SalePayment{QStringLiteral("cash"), s.finalTotal, {}, {}, {}}};
    return s;
}

// Times each put of a new sale next to a plain write and fdatasync of as many bytes, so the ratio
// shows what the store adds to the bare cost of reaching the disk.
void benchPut(const QString &dir, const RecordRegistry &registry)
{
    auto box = Box::open(dir, QStringLiteral("sales_box"), &registry, RecordTypeId<Sale>::value);
    // An untimed first put, so that the file's length can be measured. The timed puts use sales 1
    // to 1,000 and therefore never overwrite this key.
    box->putRecord(saleNo(0).localId, saleNo(0));
    // The length of the file after that one put becomes the size of each baseline write.
    const qint64 frameBytes = QFile(dir + QStringLiteral("/sales_box.box")).size();
    const QByteArray bytes(frameBytes, 'x');
    // Each write extends the file, so fdatasync must also bring the new length to disk, not just
    // the data.
    const int fd = ::open(QFile::encodeName(dir + QStringLiteral("/baseline.dat")).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    // Built beforehand, which keeps the making of the records out of the put times.
    std::vector<Sale> sales;
    for (int i = 1; i <= kPuts; ++i)
        sales.push_back(saleNo(i));

    // Interleaved, so both see the same disk conditions.
    std::vector<double> putMs, rawMs;
    for (int i = 0; i < kPuts; ++i) {
        putMs.push_back(timedMs([&] { box->putRecord(sales[i].localId, sales[i]); }));
        rawMs.push_back(timedMs([&] {
            // A short write or a failed sync would be less work than a put, so it stops the
            // program and never enters the figures.
            if (::write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size() || ::fdatasync(fd) != 0)
                std::abort();
        }));
    }
    ::close(fd);
    result("store_sale_record_size", double(frameBytes), "bytes");
    // The times are in milliseconds: a median of 0.25 is reported as 250 us.
    result("store_durable_put_median", median(putMs) * 1000, "us");
    result("write_fdatasync_median", median(rawMs) * 1000, "us");
    result("store_durable_put_vs_write_fdatasync", median(putMs) / median(rawMs), "ratio");
}

// ---- 3. compaction of 1M frames vs copying a file -----------------------------------------

double copyFileMs(const QString &from, const QString &to)
{
    // Opening both files, the copying in 64 KiB pieces, the sync and the closing are all timed.
    // The output is truncated on opening, so a copy left by an earlier run can be reused as the
    // target.
    return timedMs([&] {
        const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
        const int out = ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        std::vector<char> buf(1 << 16);
        for (ssize_t n; (n = ::read(in, buf.data(), buf.size())) > 0;) {
            if (::write(out, buf.data(), size_t(n)) != n)
                std::abort();
        }
        ::fdatasync(out);
        ::close(in);
        ::close(out);
    });
}

// Writes kFrames frames over liveKeys different keys, keeps a copy of the file and times three
// compactions, each from that same state, against plain copies of it.
void benchCompaction(const QString &dir, const RecordRegistry &registry, int liveKeys, const char *label)
{
    // Built with the trigger off, so every frame stays until the measured compaction.
    Box::Options noTrigger;
    // A threshold no box here can reach, as it holds a million frames at most.
    noTrigger.compactionMinObsolete = INT_MAX;
    const QString name = QStringLiteral("churn_%1").arg(liveKeys);
    {
        auto box = Box::open(dir, name, &registry, std::nullopt, noTrigger);
        for (int done = 0; done < kFrames;) {
            // Keys repeat after liveKeys frames. With 500,000 keys, frame 500,000 writes key 0
            // again and makes frame 0 obsolete, so half the frames are dead at the end. With
            // 1,000,000 keys none is.
            std::vector<std::pair<BoxKey, Value>> batch;
            for (int i = 0; i < 10000 && done < kFrames; ++i, ++done)
                batch.emplace_back(BoxKey(quint32(done % liveKeys)), Value(QStringLiteral("value %1").arg(done)));
            box->putAll(std::move(batch));
        }
    }
    const QString data = dir + u'/' + name + Box::dataExtension();
    const QString pristine = data + QStringLiteral(".pristine");
    // Taken after the block above has released the box. Compaction changes the data file, so each
    // run needs this copy to start from.
    QFile::copy(data, pristine);
    const qint64 fileBytes = QFile(data).size();

    std::vector<double> compactMs, copyMs;
    for (int run = 0; run < 3; ++run) {
        // QFile::copy does not overwrite an existing file, so the compacted one from the run
        // before has to be removed first.
        QFile::remove(data);
        QFile::copy(pristine, data);
        {
            // Opening stays outside the timed call. The options with the trigger off are needed
            // here too, so that the obsolete frames are still there to compact.
            auto box = Box::open(dir, name, &registry, std::nullopt, noTrigger);
            // Counts all frames, obsolete ones included, which proves that nothing was compacted
            // before the measurement.
            if (box->frameCount() != kFrames)
                std::abort();
            compactMs.push_back(timedMs([&] { box->compact(); }));
        }
        // Copies the file as it was before compaction. With half the frames obsolete, the copy
        // therefore moves dead frames too.
        copyMs.push_back(copyFileMs(pristine, dir + QStringLiteral("/copy.dat")));
    }
    QFile::remove(pristine);
    std::printf("# %s: %d frames, %d live, %.1f MB\n", label, kFrames, liveKeys, double(fileBytes) / 1e6);
    result(qPrintable(QStringLiteral("store_compact_1m_frames_%1").arg(QLatin1String(label))), median(compactMs), "ms");
    result(qPrintable(QStringLiteral("file_copy_same_size_%1").arg(QLatin1String(label))), median(copyMs), "ms");
    result(qPrintable(QStringLiteral("store_compact_vs_copy_%1").arg(QLatin1String(label))), median(compactMs) / median(copyMs), "ratio");
}

} // namespace

int main(int argc, char **argv)
{
    setLogToStderr(false);
    // The folder decides which disk is measured, which matters most for the synced writes. An
    // empty first argument selects the system's temporary folder, so a part can be chosen without
    // naming a folder. The X's are replaced by a unique suffix.
    QTemporaryDir tmp(argc > 1 && argv[1][0] ? QString::fromLocal8Bit(argv[1]) + QStringLiteral("/bench_store_XXXXXX") : QDir::tempPath() + QStringLiteral("/bench_store_XXXXXX"));
    if (!tmp.isValid())
        return 1;
    // The boxes are given its address, so it is declared here, where it outlives them all.
    RecordRegistry registry;
    registerRecordAdapters(registry);
    // An optional second argument picks one part: open, put or compact.
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    // Without a second argument all three parts run in turn. A word that matches none of them runs
    // nothing.
    if (only.isEmpty() || only == QStringLiteral("open"))
        benchOpen(tmp.path(), registry);
    if (only.isEmpty() || only == QStringLiteral("put"))
        benchPut(tmp.path(), registry);
    if (only.isEmpty() || only == QStringLiteral("compact")) {
        // Two cases of the same frame count: 500,000 keys written twice, and 1,000,000 keys
        // written once, where compaction has nothing to drop.
        benchCompaction(tmp.path(), registry, kFrames / 2, "half_obsolete");
        benchCompaction(tmp.path(), registry, kFrames, "all_live");
    }
    return 0;
}
