#include "products/cataloguedownload.h"

#include "common/apperror.h"
#include "common/log.h"
#include "net/apiclient.h"
#include "net/httperror.h"
#include "products/localproductservice.h"
#include "products/productlistreader.h"
#include "products/storedproductfields.h"
#include "settings/settingsservice.h"
#include "records/storedrecords.h"
#include "store/box.h"
#include "store/boxgeneration.h"
#include "store/recordstore.h"
#include "store/storesetup.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>
#include <QCryptographicHash>
#include <QtConcurrent/QtConcurrentRun>
#include <cstring>
#include <memory>

namespace {

const QString kPath = QStringLiteral("/connector/api/product");
// A server whose pages never end is not followed for ever.
constexpr int kMaxPages = 100000;

// ---- The worker seam --------------------------------------------------------------------
// Only plain values cross it: the answer's bytes and the selling location go in; the page's
// digest and its products as value records (or the reason they could not be read) come out.
// The worker touches no QObject, no service and no box. The same holds for writing a new box
// generation below: a BoxGeneration and the store's file calls, nothing else.
struct PageRead
{
    QByteArray digest;
    bool skipped = false; // the digest matched: not mapped
    ProductPage page;
    QString failure;
};

PageRead readPage(const QByteArray &bytes, std::optional<qint64> location, const QByteArray &skipIfDigest)
{
    PageRead r;
    r.digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
    if (!skipIfDigest.isEmpty() && r.digest == skipIfDigest) {
        r.skipped = true;
        return r;
    }
    try {
        r.page = ProductListReader::readPage(bytes, location);
    } catch (...) {
        r.failure = currentErrorText();
    }
    return r;
}

struct Written
{
    std::shared_ptr<BoxGeneration> generation;
    QString failure;
};

Written writeGeneration(std::shared_ptr<BoxGeneration> generation, StoreFiles *files, const QString &path)
{
    try {
        generation->writeFile(*files, path);
    } catch (...) {
        return {nullptr, currentErrorText()};
    }
    return {std::move(generation), QString()};
}
// -------------------------------------------------------------------------------------------

} // namespace

struct CatalogueDownload::Fetched
{
    int status = 0;
    QByteArray bytes;
    QByteArray etag;
    QByteArray lastModified;
};

struct CatalogueDownload::Pass
{
    Pass(const RecordRegistry *registry) : generation(std::make_shared<BoxGeneration>(registry, RecordTypeId<Product>::value)) {}

    std::shared_ptr<BoxGeneration> generation;
    std::optional<qint64> location;
    QHash<qint64, double> pending;
    qint64 sellable = 0;
    qint64 outOfStock = 0;
    CataloguePages table; // of this download
    // The held catalogue, while the new one holds the same items in the same places; the
    // positions whose records differ.
    const Box *held = nullptr;
    bool sameItems = true;
    std::vector<qsizetype> revised;
    int perPage = CatalogueDownload::kDefaultPageSize;
};

CatalogueDownload::CatalogueDownload(CatalogueDownloadDeps deps, QObject *parent) : QObject(parent), m_deps(std::move(deps)) {}

CatalogueDownload::~CatalogueDownload() = default;

qint64 CatalogueDownload::heldProductCount() const
{
    return m_deps.products.store().box(BoxNames::products).length();
}

QCoro::Task<CatalogueDownload::Result> CatalogueDownload::run()
{
    if (m_running) {
        co_await qCoro(this, &CatalogueDownload::finished);
        co_return m_last.value_or(Result());
    }
    m_running = true;
    Result result;
    try {
        result = co_await download();
    } catch (...) {
        result = Result();
        result.outcome = Outcome::Failed;
        result.failure = currentErrorText();
        result.count = heldProductCount();
    }
    m_last = result;
    m_running = false;
    emit finished();
    emit changed();
    co_return result;
}

QCoro::Task<CatalogueDownload::Fetched> CatalogueDownload::fetchPage(int page, const CataloguePage *known, int perPage)
{
    ApiClient::Query query; // not a braced list: GCC 12 loses it across co_await
    query.append({QStringLiteral("per_page"), QString::number(perPage)});
    query.append({QStringLiteral("page"), QString::number(page)});
    ApiClient::Extras extras;
    if (known && !known->etag.isEmpty())
        extras.headers.append({QByteArrayLiteral("If-None-Match"), known->etag});
    if (known && !known->lastModified.isEmpty())
        extras.headers.append({QByteArrayLiteral("If-Modified-Since"), known->lastModified});
    extras.stallTimeout = std::chrono::seconds(m_deps.settings.catalogueStallSeconds());

    Fetched fetched;
    const BodyReader keep = [&fetched](const QByteArray &body) {
        fetched.bytes = body;
        return Json();
    };
    for (int attempt = 0;; ++attempt) {
        bool stalled = false;
        try {
            // Only a first page may be the whole catalogue (a server that does not page); later
            // pages are ordinary answers, held to an ordinary deadline and size.
            const ApiClient::Transfer transfer = page == 1 ? ApiClient::Transfer::Catalogue : ApiClient::Transfer::Standard;
            const ApiResponse response = co_await m_deps.api.get(kPath, query, keep, transfer, extras);
            fetched.status = response.status;
            fetched.etag = response.header("ETag");
            fetched.lastModified = response.header("Last-Modified");
        } catch (const HttpError &e) {
            // A transfer that stopped moving is abandoned and asked for again.
            if (!e.isNetworkFailure() || attempt >= kStallRetries)
                throw;
            blog(QStringLiteral("SyncService: Product page %1 failed (%2); asking again.").arg(page).arg(e.message()));
            stalled = true;
        }
        if (!stalled)
            break;
    }
    co_return fetched;
}

QCoro::Task<QByteArray> CatalogueDownload::mapInto(Pass &pass, QByteArray bytes)
{
    const std::optional<qint64> location = pass.location;
    // Named, not a temporary of the co_await: GCC 12 destroys such temporaries twice.
    QFuture<PageRead> job = QtConcurrent::run(readPage, std::move(bytes), location, QByteArray());
    PageRead read = co_await job;
    if (!read.failure.isEmpty())
        throw AppError(read.failure);
    addPage(pass, std::move(read.page));
    co_return read.digest;
}

void CatalogueDownload::addPage(Pass &pass, ProductPage page)
{
    // A page of records encoded here: a millisecond or so, never the whole catalogue at once.
    for (Product &p : page.products) {
        if (p.stockTracked) {
            if (const auto it = pass.pending.constFind(p.lineKey()); it != pass.pending.constEnd())
                p.currentStock = std::max(0.0, p.currentStock - *it);
        }
        pass.sellable += p.isSellable() ? 1 : 0;
        pass.outOfStock += p.currentStock <= 0 ? 1 : 0;
        pass.generation->append(Value::record(std::move(p)));
        if (!pass.sameItems)
            continue;
        const qsizetype position = pass.generation->count() - 1;
        const auto now = pass.generation->lastValue();
        const auto before = pass.held ? pass.held->encoded(BoxKey(quint32(position))) : std::nullopt;
        if (!before || !StoredProductFields::sameItem(*before, now)) {
            pass.sameItems = false;
            pass.revised = {};
        } else if (before->second != now.second || std::memcmp(before->first, now.first, size_t(now.second)) != 0) {
            pass.revised.push_back(position);
        }
    }
}

// Pages before the first change were recognised without being read: they are read now, so
// the new catalogue has them in their place.
QCoro::Task<void> CatalogueDownload::readEarlierPages(Pass &pass, int upTo)
{
    for (int earlier = 1; earlier <= upTo; ++earlier) {
        Fetched again = co_await fetchPage(earlier, nullptr, pass.perPage);
        if (again.status != 200)
            throw AppError(QStringLiteral("Failed to fetch products. Status: %1").arg(again.status));
        CataloguePage &entry = pass.table.pages[earlier - 1];
        entry.etag = again.etag;
        entry.lastModified = again.lastModified;
        entry.digest = co_await mapInto(pass, std::move(again.bytes));
    }
}

QCoro::Task<CatalogueDownload::Result> CatalogueDownload::download()
{
    Box &productsBox = m_deps.products.store().box(BoxNames::products);
    Box &pagesBox = m_deps.products.store().box(BoxNames::cataloguePages);
    const qint64 location = m_deps.location();
    const int perPage = int(m_deps.settings.cataloguePageSize());

    // A catalogue stored meanwhile by anyone else (a purge for another business, a product
    // created) is newer than what this download started from: it is not replaced.
    const quint64 startedOn = productsBox.wholeReplacements();
    CataloguePages known = CataloguePages::load(pagesBox);
    // The table speaks for the box only while the box is as the table left it.
    if (known.productCount != productsBox.length() || known.location != location)
        known = CataloguePages();

    Pass pass(&m_deps.products.store().registry());
    pass.location = location;
    pass.held = &productsBox;
    pass.sameItems = productsBox.length() > 0;
    pass.pending = m_deps.pending();

    CataloguePages &table = pass.table;
    table.location = location;
    pass.perPage = perPage;
    bool changed = known.isEmpty();

    // Once the first page has said how many there are, each page is asked for while the one
    // before it is read on the worker.
    std::optional<qint64> lastPage;
    std::optional<QCoro::Task<Fetched>> next;
    auto heldFor = [&](int page) -> const CataloguePage * {
        return !changed && page <= known.pages.size() ? &known.pages[page - 1] : nullptr;
    };
    for (int page = 1;; ++page) {
        if (page > kMaxPages)
            throw AppError(QStringLiteral("The product list did not end after %1 pages").arg(kMaxPages));
        const CataloguePage *held = heldFor(page);
        Fetched fetched;
        if (next) {
            fetched = co_await std::move(*next);
            next.reset();
        } else {
            fetched = co_await fetchPage(page, held, perPage);
        }
        if (lastPage && page < *lastPage)
            next = fetchPage(page + 1, heldFor(page + 1), perPage);
        // "Unchanged" to a question asked before an earlier page turned out changed: this page
        // is needed whole.
        if (fetched.status == 304 && !held)
            fetched = co_await fetchPage(page, nullptr, perPage);
        CataloguePage entry;
        if (fetched.status == 304) {
            entry = *held;
        } else if (fetched.status != 200) {
            Result stopped;
            stopped.outcome = Outcome::Failed;
            stopped.status = fetched.status;
            stopped.failure = QStringLiteral("Failed to fetch products. Status: %1").arg(fetched.status);
            stopped.count = productsBox.length();
            co_return stopped;
        } else {
            entry.etag = fetched.etag;
            entry.lastModified = fetched.lastModified;
            const std::optional<qint64> at = pass.location;
            const QByteArray skipIf = held ? held->digest : QByteArray();
            QFuture<PageRead> job = QtConcurrent::run(readPage, std::move(fetched.bytes), at, skipIf);
            PageRead read = co_await job;
            entry.digest = read.digest;
            if (read.skipped) {
                entry.lastPage = held->lastPage;
                entry.hasNext = held->hasNext;
            } else {
                if (!read.failure.isEmpty())
                    throw AppError(read.failure);
                entry.lastPage = read.page.lastPage;
                entry.hasNext = read.page.hasNext;
                if (!changed) {
                    changed = true;
                    co_await readEarlierPages(pass, page - 1);
                }
                addPage(pass, std::move(read.page));
            }
        }
        table.pages.append(entry);
        const bool more = entry.lastPage ? page < *entry.lastPage : entry.hasNext;
        if (!more)
            break;
        if (page == 1)
            lastPage = entry.lastPage;
    }
    if (!changed && table.pages.size() != known.pages.size()) {
        changed = true;
        co_await readEarlierPages(pass, int(table.pages.size()));
    }

    Result result;
    if (!changed) {
        result.outcome = Outcome::Unchanged;
        result.count = known.productCount;
        result.sellable = known.sellable;
        result.outOfStock = known.outOfStock;
        // New validators for the same bytes are worth keeping; the products are not touched.
        table.productCount = known.productCount;
        table.sellable = known.sellable;
        table.outOfStock = known.outOfStock;
        bool sameValidators = true;
        for (qsizetype i = 0; i < table.pages.size(); ++i)
            sameValidators = sameValidators && table.pages[i].etag == known.pages[i].etag
                && table.pages[i].lastModified == known.pages[i].lastModified;
        if (!sameValidators)
            table.save(pagesBox);
        co_return result;
    }

    if (pass.generation->count() == 0 && productsBox.length() > 0) {
        // The business may really have emptied its catalogue, or the server may be broken:
        // the cashier decides; until then the terminal sells what it holds.
        if (!m_emptyOffered) {
            m_emptyOffered = true;
            emit offerChanged();
        }
        result.outcome = Outcome::Held;
        result.count = productsBox.length();
        co_return result;
    }

    // The new box file is written and synced off the GUI thread; here it only takes its place.
    QFuture<Written> job = QtConcurrent::run(writeGeneration, pass.generation, &productsBox.files(), productsBox.generationPath());
    const Written written = co_await job;
    pass.generation.reset();
    if (!written.failure.isEmpty())
        throw AppError(written.failure);
    if (productsBox.wholeReplacements() != startedOn)
        throw AppError(QStringLiteral("The catalogue was replaced while it downloaded; the next pass takes it anew"));
    const qint64 count = written.generation->count();
    // The same items in the same places: a revision of the held catalogue (a re-stock), so
    // the screens update the changed cards instead of taking the whole list up again.
    const bool revision = pass.sameItems && count == productsBox.length();
    m_deps.products.swapIn(std::move(*written.generation), revision ? &pass.revised : nullptr);
    if (std::exchange(m_emptyOffered, false))
        emit offerChanged();

    table.productCount = count;
    table.sellable = pass.sellable;
    table.outOfStock = pass.outOfStock;
    try {
        table.save(pagesBox);
    } catch (...) {
        // Without the table the next download asks for everything: slower, never wrong.
        blog(QStringLiteral("SyncService: Could not keep the catalogue's page table: ") + currentErrorText());
    }

    // Sales made or accepted while the pages came: their stock moves now.
    const QHash<qint64, double> now = m_deps.pending();
    QList<StockChange> moves;
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        const double delta = *it - pass.pending.value(it.key());
        if (delta != 0)
            moves.append(StockChange{it.key(), delta, std::nullopt});
    }
    for (auto it = pass.pending.cbegin(); it != pass.pending.cend(); ++it) {
        if (!now.contains(it.key()))
            moves.append(StockChange{it.key(), -*it, std::nullopt});
    }
    if (!moves.isEmpty())
        m_deps.products.updateProductStocks(moves);

    result.outcome = Outcome::Replaced;
    result.count = count;
    result.sellable = pass.sellable;
    result.outOfStock = pass.outOfStock;
    co_return result;
}

void CatalogueDownload::confirmEmptyCatalogue()
{
    if (!m_emptyOffered)
        return;
    m_deps.products.saveProducts({});
    CataloguePages::clear(m_deps.products.store().box(BoxNames::cataloguePages));
    m_emptyOffered = false;
    blog(QStringLiteral("SyncService: The empty product list was accepted; the catalogue is empty now."));
    emit offerChanged();
    emit changed();
}

void CatalogueDownload::keepHeldCatalogue()
{
    if (!m_emptyOffered)
        return;
    m_emptyOffered = false;
    blog(QStringLiteral("SyncService: The empty product list was refused; the stored catalogue is kept."));
    emit offerChanged();
    emit changed();
}
