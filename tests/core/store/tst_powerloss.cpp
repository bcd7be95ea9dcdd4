#include "core/store/framefixture.h"
#include "records/storedrecords.h"
#include "store/box.h"
#include "store/recordadapter.h"
#include "support/logcapture.h"
#include "support/powercutfiles.h"

#include <QTest>

#include <map>
#include <optional>
#include <random>
#include <set>

// The store against power cuts, on a file layer that keeps unsynced writes apart and loses or
// tears them when the power goes (unlike a killed process, whose writes the kernel keeps).
// After every cut every box opens, every write call that returned is there, a call cut short
// is there whole or not at all per key, and whatever opening cut or left out is kept beside
// the box.
namespace {

using PowerCut = PowerCutFiles::PowerCut;
using Loss = PowerCutFiles::Loss;
using Contents = std::map<QString, QString>; // key as text -> token of the value written

const QString kRoot = QStringLiteral("/power");
const QString kDir = QStringLiteral("/power/home/shop/Documents/brimtel"); // made by the first opening

// The enumerators index kNames, kTypes, m_boxes and m_model, so the tables must keep this order
// and BoxCount must stay last.
enum BoxId { Sales, Plain, Catalogue, BoxCount };
const QString kNames[BoxCount] = {QStringLiteral("sales_box"), QStringLiteral("plain_box"), QStringLiteral("products_box")};
// Plain has no type and is opened untyped; the other two accept one record type, which
// slipInAnotherType() relies on.
const std::optional<quint8> kTypes[BoxCount] = {RecordTypeId<Sale>::value, std::nullopt, RecordTypeId<Product>::value};

// The prefix keeps an integer key and a text key with the same digits apart in the model: 5
// becomes i:5, while the text 5 becomes t:5.
QString keyText(const BoxKey &key)
{
    return (key.isInt() ? QStringLiteral("i:") : QStringLiteral("t:")) + key.toString();
}

// The token travels in finalTotal, where tokenOf() finds it again. A double holds whole numbers
// exactly up to 2^53, far above the tokens used here, so nothing is lost on the way.
Sale saleWith(const QString &id, qint64 token)
{
    Sale s;
    s.localId = id;
    s.finalTotal = double(token);
    s.transactionDate = QDateTime::fromMSecsSinceEpoch(1700000000000 + token);
    SaleItem line;
    line.productId = token % 50;
    line.quantity = 1 + token % 4;
    line.productName = QStringLiteral("Item %1").arg(token);
    s.products = {line};
    return s;
}

// Here currentStock carries the token, and tokenOf() must read the same field.
Product productWith(qint64 token)
{
    Product p;
    p.id = token;
    p.name = QStringLiteral("Product %1").arg(token);
    p.sku = QStringLiteral("SKU%1").arg(token);
    p.type = QStringLiteral("single");
    p.currentStock = double(token);
    return p;
}

// Reduces a stored value to the token it was written with, so contents can be compared as plain
// text. A value of an unexpected kind gives a question mark, which equals no token step() writes
// and so shows up as a mismatch.
QString tokenOf(const Value &v)
{
    if (const Sale *s = v.recordAs<Sale>())
        return QString::number(qint64(s->finalTotal));
    if (const Product *p = v.recordAs<Product>())
        return QString::number(qint64(p->currentStock));
    if (const ExpenseCategory *c = v.recordAs<ExpenseCategory>())
        return c->name;
    return v.is<QString>() ? v.get<QString>() : QStringLiteral("?");
}

// The call in flight when the power went: per key the value it leaves (none: deleted), or
// the whole contents it leaves (clear, replace-all); tokens an add would put under keys not
// known before. A call that writes one key twice may be cut between the two frames, so every
// value it writes under a key may be found.
struct InFlight
{
    int box = -1;
    std::map<QString, std::optional<QString>> keys;
    // If one call writes 101 and then 102 under s3, keys holds 102, which the model takes when the
    // call returns, while between holds both, since a cut may leave either.
    std::map<QString, std::set<std::optional<QString>>> between;
    std::optional<Contents> whole;
    // An add lets the box choose the keys, so until it returns the values can be recorded but not
    // where they will be.
    std::set<QString> added;

    void write(const QString &key, std::optional<QString> value)
    {
        // The value is copied here and moved on the next line; the other way round, keys would
        // receive a moved-from value.
        keys[key] = value;
        between[key].insert(std::move(value));
    }
};

// Totals over all lives. The test demands minimums for some of them, so that a run which hardly
// met the interesting cases does not pass.
struct Figures
{
    int acknowledgedCalls = 0;
    int cutInFlight = 0;
    int inFlightLanded = 0;
    int compactions = 0;
    int replaceAlls = 0;
    int tailsSetAside = 0;
    int otherTypeFramesSetAside = 0;
    int cutsWhileOpening = 0;
    int acknowledgedLost = 0;
};

// One simulated disk from empty through many power cuts, with the model of what it must hold. The
// registry and the figures are held by reference and must outlive it.
class Life
{
public:
    // The shift gives the lives separate token ranges: life 1 counts up from 16777216 and life 2
    // from 33554432. The seed also starts the random generator, so a life number from a failure
    // message picks the same sequence again.
    Life(quint32 seed, RecordRegistry &registry, Figures &figures)
        : m_files(kRoot), m_rng(seed), m_registry(registry), m_figures(figures), m_token(qint64(seed) << 24)
    {
    }

    // Runs `rounds` power cuts; returns the first fault found, empty when there was none.
    QString run(int rounds)
    {
        if (QString error = reopen(); !error.isEmpty())
            return error;
        for (int round = 0; round < rounds; ++round) {
            // Arms the cut at a number from 1 to 60, so that some rounds end in their first calls
            // and others after many.
            m_files.cutPowerAt(1 + int(m_rng() % 60));
            // The inner loop has no other way out than an exception. PowerCut ends the round as
            // planned; any other exception is not caught here and leaves run().
            try {
                for (;;)
                    step();
            } catch (const PowerCut &) {
            }
            if (QString error = reopen(); !error.isEmpty())
                return QStringLiteral("round %1: %2").arg(round).arg(error);
            // About one round in eight also tests a foreign frame, on boxes that reopen() has just
            // checked.
            if (m_rng() % 8 == 0) {
                if (QString error = slipInAnotherType(); !error.isEmpty())
                    return QStringLiteral("round %1: %2").arg(round).arg(error);
            }
        }
        return {};
    }

    PowerCutFiles &files() { return m_files; }

private:
    Loss pickLoss()
    {
        // Of the ten values, 0 to 6 give Random, 7 and 8 give Unsynced, and 9 gives None.
        const quint32 r = m_rng() % 10;
        return r < 7 ? Loss::Random : r < 9 ? Loss::Unsynced : Loss::None;
    }

    // Opens every box, with the power possibly going again while a box repairs itself, then
    // checks the contents against what was acknowledged.
    QString reopen()
    {
        // A pass that is cut short starts again from the first box. m_inFlight is left alone until
        // verify() runs after the pass that succeeds, so a call cut before the first pass is still
        // known after several failed openings.
        for (;;) {
            // The old boxes go before the power returns, so none of them can touch the restored
            // disk or carry its state over.
            for (auto &b : m_boxes)
                b.reset();
            // The power is not down at the first opening of a life, nor when slipInAnotherType()
            // calls; the files then stay as they are.
            if (m_files.isDown())
                m_files.restorePower(m_rng, pickLoss());
            // One pass in three arms a cut at 1 to 8, early enough to fall within the opening; 0
            // arms none.
            m_files.cutPowerAt(m_rng() % 3 == 0 ? 1 + int(m_rng() % 8) : 0);
            try {
                for (int b = 0; b < BoxCount; ++b) {
                    const QString data = kDir + u'/' + kNames[b] + Box::dataExtension();
                    // Taken before the opening, which may shorten or replace the file. Without a
                    // data file the box may be restored from its compaction file, so the bytes to
                    // compare with come from there.
                    const QByteArray before = m_files.fileExists(data) ? m_files.contents(data) : m_files.contents(kDir + u'/' + kNames[b] + Box::compactionExtension());
                    Box::Options options;
                    options.files = &m_files;
                    // A low threshold lets boxes with few keys compact on their own often enough
                    // to be cut while doing so.
                    options.compactionMinObsolete = 6;
                    m_boxes[b] = Box::open(kDir, kNames[b], &m_registry, kTypes[b], options);
                    const Box::OpenReport &r = m_boxes[b]->openReport();
                    if (!r.tailSavedTo.isEmpty()) {
                        // Whatever follows the valid part must be in the saved file: of 100 bytes
                        // with 80 valid, the last 20. The entry is made after open() has returned,
                        // so a file left by an opening that was itself cut is not held to this.
                        m_sideFiles[r.tailSavedTo] = before.mid(r.validBytes);
                        ++m_figures.tailsSetAside;
                    }
                }
                // Disarmed before verify(), so that a cut left over from the opening cannot fall
                // into the checks or into slipInAnotherType().
                m_files.cutPowerAt(0);
                break;
            } catch (const PowerCut &) {
                ++m_figures.cutsWhileOpening;
            } catch (const std::exception &e) {
                return QStringLiteral("a box did not open: %1").arg(QString::fromUtf8(e.what()));
            }
        }
        return verify();
    }

    // Needs every box open. It ends by taking the contents found as the new model and forgetting
    // the call in flight, so it can judge a given cut just once.
    QString verify()
    {
        // Files from earlier rounds are checked again each time, so one that vanishes many cuts
        // later is still noticed.
        for (const auto &[path, bytes] : m_sideFiles) {
            if (!m_files.fileExists(path) || m_files.contents(path) != bytes)
                return QStringLiteral("the bytes set aside in %1 did not survive").arg(path);
        }
        // Set when a difference from the model is explained by the cut call. A call that would
        // have changed nothing, such as clearing an empty box, does not count as landed.
        bool landed = false;
        for (int b = 0; b < BoxCount; ++b) {
            Contents actual;
            m_boxes[b]->forEach([&](const BoxKey &key, const Value &value) { actual[keyText(key)] = tokenOf(value); });
            const Contents &expected = m_model[b];
            const bool touched = m_inFlight && m_inFlight->box == b;
            // A clear or a replace-all may show the old contents or the new ones but no mixture,
            // so the two maps are compared as wholes and not key by key.
            if (touched && m_inFlight->whole && actual != expected) {
                if (actual != *m_inFlight->whole)
                    return mismatch(b, QStringLiteral("neither the contents before nor after the call in flight"));
                landed = true;
            } else if (actual != expected) {
                // The keys of both sides are needed: one that is just in the model was lost, and
                // one that is just in the box appeared from nowhere.
                std::set<QString> keys;
                for (const auto &[k, v] : expected)
                    keys.insert(k);
                for (const auto &[k, v] : actual)
                    keys.insert(k);
                for (const QString &k : keys) {
                    const auto e = expected.find(k);
                    const auto a = actual.find(k);
                    // An absent key becomes nullopt, the same form InFlight uses for a deletion,
                    // so a missing entry can be matched against a delete that landed.
                    const std::optional<QString> want = e == expected.end() ? std::nullopt : std::optional(e->second);
                    const std::optional<QString> have = a == actual.end() ? std::nullopt : std::optional(a->second);
                    if (want == have)
                        continue;
                    if (touched) {
                        const auto m = m_inFlight->between.find(k);
                        // With 100 in the model and a cut call that wrote 101 and then 102,
                        // finding 101 or 102 is accepted, while 99 or a missing key is a fault.
                        if (m != m_inFlight->between.end() && m->second.count(have)) {
                            landed = true;
                            continue;
                        }
                        // A key the model does not know may hold the token of a cut add. Erasing
                        // the token as it is matched makes the same value under a second key a
                        // fault.
                        if (!want && have && m_inFlight->added.erase(*have)) {
                            landed = true;
                            continue;
                        }
                    }
                    ++m_figures.acknowledgedLost;
                    return mismatch(b, QStringLiteral("key %1 holds %2, expected %3").arg(k, have.value_or(QStringLiteral("nothing")), want.value_or(QStringLiteral("nothing"))));
                }
            }
            // The next round is measured from what is really on disk, including any part of the
            // cut call that landed.
            m_model[b] = std::move(actual);
        }
        // Nothing is in flight when the cut fell in compact(), or when slipInAnotherType() led
        // here; the contents must then equal the model exactly.
        if (m_inFlight) {
            ++m_figures.cutInFlight;
            m_figures.inFlightLanded += landed ? 1 : 0;
        }
        m_inFlight.reset();
        return {};
    }

    QString mismatch(int box, const QString &what) const
    {
        return QStringLiteral("box %1: %2").arg(kNames[box], what);
    }

    // A frame of another record type written into the typed sales box (as a tool could): the
    // next opening, power cuts and all, leaves it out and keeps it aside.
    QString slipInAnotherType()
    {
        // The typed box has to be closed first, so that two boxes do not work on the same file.
        for (auto &b : m_boxes)
            b.reset();
        Box::Options options;
        options.files = &m_files;
        const QString data = kDir + u'/' + kNames[Sales] + Box::dataExtension();
        auto untyped = Box::open(kDir, kNames[Sales], &m_registry, std::nullopt, options);
        // The write below appends, so the bytes beyond this old end are exactly the foreign frame.
        const qint64 end = m_files.contents(data).size();
        // The key is drawn from the ones step() uses for sales, so it may already hold a sale. The
        // model is left unchanged, so verify() expects that sale to stand.
        untyped->putRecord(QStringLiteral("s%1").arg(m_rng() % 12), productWith(++m_token));
        const QByteArray frame = m_files.contents(data).mid(end);
        untyped.reset();
        if (QString error = reopen(); !error.isEmpty())
            return error;
        // An opening cut short while keeping the frame may leave a part of it, and the next
        // opening keeps it again: at least one file holds it whole.
        const QString prefix = kNames[Sales] + QStringLiteral(".wrongtype-");
        int found = 0;
        for (const QString &name : m_files.entries(kDir)) {
            const QString path = kDir + u'/' + name;
            // Files already known from earlier rounds do not count, and a partly written copy
            // fails the comparison and is passed over.
            if (name.startsWith(prefix) && !m_sideFiles.count(path) && m_files.contents(path) == frame) {
                m_sideFiles[path] = frame;
                ++found;
            }
        }
        if (found == 0)
            return QStringLiteral("the frame of another type was not kept beside the box");
        ++m_figures.otherTypeFramesSetAside;
        return {};
    }

    // One write call, recorded as in flight until it returns.
    void step()
    {
        const int b = int(m_rng() % BoxCount);
        Box &box = *m_boxes[b];
        InFlight call;
        call.box = b;
        // Read before the call, for the check at the end that tells whether the write made the box
        // compact.
        const qint64 obsoleteBefore = box.obsoleteFrames();
        const quint32 r = m_rng() % 100;
        // Makes the write and books it. It reads call by reference, so call must be complete
        // before land() runs. When the write throws PowerCut, the lines after it are skipped:
        // m_inFlight stays set and the model stays as it was, which is the state verify() expects.
        auto land = [&](auto &&write) {
            m_inFlight = call;
            write();
            m_inFlight.reset();
            ++m_figures.acknowledgedCalls;
            if (call.whole) {
                m_model[b] = *call.whole;
            } else {
                for (const auto &[k, v] : call.keys) {
                    if (v)
                        m_model[b][k] = *v;
                    else
                        m_model[b].erase(k);
                }
            }
        };

        if (r < 3) {
            call.whole = Contents{};
            land([&] { box.clear(); });
            return;
        }
        // Not recorded as in flight, because compacting must not change the contents, so a cut
        // here excuses no difference at all.
        if (r < 10 && b != Plain) {
            box.compact();
            return;
        }
        if (b == Sales) {
            std::vector<std::pair<BoxKey, Value>> entries;
            for (int i = 0, n = r < 60 ? 1 : 2 + int(m_rng() % 3); i < n; ++i) {
                // There are twelve keys, s0 to s11, so overwrites are frequent and one putAll()
                // can name a key twice.
                const QString key = QStringLiteral("s%1").arg(m_rng() % 12);
                const qint64 token = ++m_token;
                call.write(keyText(key), QString::number(token));
                entries.emplace_back(key, Value::record(saleWith(key, token)));
            }
            if (r < 75 && box.length() > 0) { // deleting instead
                entries.clear();
                // The puts prepared above are dropped, so their tokens must go too; left in, they
                // would excuse values that were never written.
                call = InFlight{};
                call.box = b;
                const BoxKey key = *box.keyAt(int(m_rng() % quint32(box.length())));
                call.write(keyText(key), std::nullopt);
                land([&] { box.deleteKey(key); });
            } else {
                land([&] { box.putAll(std::move(entries)); });
            }
        } else if (b == Plain) {
            if (r < 55) {
                std::vector<Value> values;
                std::vector<QString> tokens;
                for (int i = 0, n = r < 40 ? 1 : 2 + int(m_rng() % 4); i < n; ++i) {
                    tokens.push_back(QStringLiteral("n%1").arg(++m_token));
                    values.emplace_back(tokens.back());
                }
                // land() does not fit here, since the model needs the keys that addAll() returns.
                // The same order is kept by hand: record, write, clear, then update the model.
                call.added.insert(tokens.begin(), tokens.end());
                m_inFlight = call;
                const std::vector<quint32> keys = box.addAll(std::move(values));
                m_inFlight.reset();
                ++m_figures.acknowledgedCalls;
                // The returned keys are in the order of the values, so keys[i] belongs to
                // tokens[i].
                for (size_t i = 0; i < keys.size(); ++i)
                    m_model[b][keyText(BoxKey(keys[i]))] = tokens[i];
            } else if (r < 80 && box.length() > 0) {
                const BoxKey key = *box.keyAt(int(m_rng() % quint32(box.length())));
                const QString token = QStringLiteral("n%1").arg(++m_token);
                call.write(keyText(key), token);
                land([&] { box.put(key, Value(token)); });
            } else if (box.length() > 0) {
                QList<BoxKey> keys;
                for (int i = 0, n = 1 + int(m_rng() % 3); i < n; ++i) {
                    // The same key can be drawn more than once, so the list passed to deleteAll()
                    // may hold duplicates.
                    keys.append(*box.keyAt(int(m_rng() % quint32(box.length()))));
                    call.write(keyText(keys.last()), std::nullopt);
                }
                land([&] { box.deleteAll(keys); });
            }
        } else {
            if (r < 45 || box.length() == 0) {
                std::vector<Value> values;
                Contents after;
                // From 0 to 13 products, so replacing everything with nothing is covered as well.
                for (int i = 0, n = int(m_rng() % 14); i < n; ++i) {
                    const qint64 token = ++m_token;
                    // replaceAll() numbers its entries from 0, so the whole result is known before
                    // the call.
                    after[keyText(BoxKey(quint32(i)))] = QString::number(token);
                    values.push_back(Value::record(productWith(token)));
                }
                call.whole = after;
                ++m_figures.replaceAlls;
                land([&] { box.replaceAll(std::move(values)); });
            } else {
                // Stock changes: a few products written back under their own keys.
                std::vector<std::pair<BoxKey, Value>> entries;
                for (int i = 0, n = 1 + int(m_rng() % 3); i < n; ++i) {
                    const BoxKey key = *box.keyAt(int(m_rng() % quint32(box.length())));
                    const qint64 token = ++m_token;
                    call.write(keyText(key), QString::number(token));
                    entries.emplace_back(key, Value::record(productWith(token)));
                }
                land([&] { box.putAll(std::move(entries)); });
            }
        }
        // Obsolete frames that drop to zero in an ordinary write mean the box compacted itself.
        // Replace-alls are excluded because they leave none in any case, and clear() and compact()
        // have returned earlier.
        if (obsoleteBefore > 0 && box.obsoleteFrames() == 0 && !call.whole)
            ++m_figures.compactions;
    }

    // Declared before m_boxes because members are destroyed in reverse order: the boxes hold a
    // pointer to these files and must go first.
    PowerCutFiles m_files;
    std::mt19937 m_rng;
    RecordRegistry &m_registry;
    Figures &m_figures;
    // Raised before each use, so no two values written in a life share a token and a stale value
    // cannot pass for a new one.
    qint64 m_token;
    std::unique_ptr<Box> m_boxes[BoxCount];
    Contents m_model[BoxCount];
    std::optional<InFlight> m_inFlight;
    std::map<QString, QByteArray> m_sideFiles; // what opening set aside, which must stay
};

} // namespace

class TestPowerLoss : public QObject
{
    Q_OBJECT

    RecordRegistry m_registry;

private slots:
    void initTestCase()
    {
        setLogToStderr(false);
        // The adapters must be registered before any box with records is opened, so this belongs
        // in the slot Qt Test runs first.
        registerRecordAdapters(m_registry);
    }

    void randomPowerCutsLoseNothingAcknowledged()
    {
        // Many short lives, each from an empty disk, so the first files and folders made are
        // cut often too; then many cuts per life.
        Figures figures;
        int cuts = 0;
        int torn = 0;
        for (quint32 life = 1; life <= 100; ++life) {
            Life l(life, m_registry, figures);
            const QString error = l.run(80);
            // Added before the check, which leaves the function on failure.
            cuts += l.files().powerCuts();
            torn += l.files().tornWrites();
            QVERIFY2(error.isEmpty(), qPrintable(QStringLiteral("life %1: %2").arg(life).arg(error)));
        }
        qInfo("%d power cuts simulated (%d while boxes opened), %d torn writes, %d acknowledged calls, "
              "%d calls cut short (%d of them landed), %d compactions, %d replace-alls, %d damaged tails and "
              "%d frames of another type set aside, %d acknowledged writes lost",
              cuts, figures.cutsWhileOpening, torn, figures.acknowledgedCalls, figures.cutInFlight, figures.inFlightLanded,
              figures.compactions, figures.replaceAlls, figures.tailsSetAside, figures.otherTypeFramesSetAside,
              figures.acknowledgedLost);
        QCOMPARE(figures.acknowledgedLost, 0);
        // These minimums guard the test itself: without enough compactions, damaged tails, landed
        // calls and cuts during opening, finding no loss would prove little.
        QVERIFY(figures.compactions > 50);
        QVERIFY(figures.tailsSetAside > 50);
        QVERIFY(figures.inFlightLanded > 50);
        QVERIFY(figures.cutsWhileOpening > 50);
    }

    // What opening does to a box is itself safe against a power cut right after: the repair is
    // not undone (no second repair, no second file set aside), what was set aside stays, and a
    // write after it survives too.
    void openingRepairsSurviveAPowerCut_data()
    {
        QTest::addColumn<QString>("file"); // fixture: the file there before the opening
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("typed"); // a box of expense categories, else of plain values
        QTest::addColumn<QString>("repairLine");
        QTest::addColumn<int>("setAside");
        QTest::addColumn<int>("entries"); // after the opening, and after the power cut
        const QByteArray a = fx::frame(1, fx::text(QStringLiteral("one")));
        const QByteArray b = fx::frame(2, fx::text(QStringLiteral("two")));
        QByteArray damaged = b;
        damaged[10] = char(damaged[10] ^ 0x10);
        auto category = [](quint32 key) {
            return fx::frame(key, fx::record(20, {{0, fx::whole(key)}, {1, fx::text(QStringLiteral("Fuel"))}, {2, fx::whole(1)}}));
        };
        QTest::newRow("new folder and file") << QString() << QByteArray() << false << QString() << 0 << 0;
        QTest::newRow("damaged tail") << Box::dataExtension() << a + b.chopped(3) << false << "Recovering corrupted box." << 1 << 1;
        // The whole frames after the damage are written back durably with the cut.
        QTest::newRow("damage before whole frames") << Box::dataExtension() << a + damaged + fx::frame(3, fx::text(QStringLiteral("three")))
                                                    << false << "recovered 1 frames (1 entries) after the damage; 1 could not be read" << 1 << 2;
        QTest::newRow("only a compaction file") << Box::compactionExtension() << a + b << false << "Restoring compacted file." << 0 << 2;
        QTest::newRow("value of another type") << Box::dataExtension() << category(1) + a + category(2) << true
                                               << "holds a value of another type" << 1 << 2;
    }
    void openingRepairsSurviveAPowerCut()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, typed);
        QFETCH(QString, repairLine);
        QFETCH(int, setAside);
        QFETCH(int, entries);
        PowerCutFiles files(kRoot);
        if (!file.isEmpty())
            files.putDurably(kDir + QStringLiteral("/box") + file, bytes);
        Box::Options options;
        options.files = &files;
        const std::optional<quint8> type = typed ? std::optional<quint8>(RecordTypeId<ExpenseCategory>::value) : std::nullopt;
        const Value written = typed ? Value::record(ExpenseCategory{9, QStringLiteral("Rent"), 1, {}}) : Value(QStringLiteral("yes"));
        LogCapture log;
        std::mt19937 rng(7);
        QCOMPARE(Box::open(kDir, QStringLiteral("box"), &m_registry, type, options)->length(), entries);
        QVERIFY(repairLine.isEmpty() || log.contains(repairLine));
        const QStringList aside = files.entries(kDir).filter(Box::salvageExtension());
        QCOMPARE(aside.size(), setAside);

        // The power goes right after the opening: whatever was not synced is lost.
        files.restorePower(rng, Loss::Unsynced);
        log.clear();
        auto box = Box::open(kDir, QStringLiteral("box"), &m_registry, type, options);
        QCOMPARE(log.lines(), QStringList());
        QCOMPARE(box->length(), entries);
        QCOMPARE(files.entries(kDir).filter(Box::salvageExtension()), aside);
        for (const QString &name : aside)
            QVERIFY(!files.contents(kDir + u'/' + name).isEmpty());

        // And after a write.
        box->put(QStringLiteral("acknowledged"), written);
        box.reset();
        files.restorePower(rng, Loss::Unsynced);
        box = Box::open(kDir, QStringLiteral("box"), &m_registry, type, options);
        const Value *read = box->getValue(QStringLiteral("acknowledged"));
        QVERIFY(read);
        QCOMPARE(tokenOf(*read), tokenOf(written));
    }
};

BRIMTEL_REGISTER_GUILESS_TEST(TestPowerLoss)
#include "tst_powerloss.moc"
