/*
 * Starts a process that writes to the store, cuts its life short and compares the surviving files
 * with a model kept by the parent. Runner::round() launches the executable it was given with two
 * environment variables set, so a program using these helpers must ask isChild() first and then
 * run childMain(). TellingFiles sits between the child's boxes and the system's file calls, which
 * lets the parent see how far a call has got. verify() replays the child's lines into m_model,
 * reopens the boxes and adopts their contents, so rounds build on each other and share one
 * directory.
 */
#pragma once

// Kill-at-random-moments harness for the store, shared by the test suite (a few rounds) and
// the crash benchmark (many rounds).
//
// The child writes a burst of puts, adds and deletes into two boxes and reports each call on
// its stdout: "B <box> <op> <args>" before the call, "W" each time the call's bytes reached the
// file (before they are synced), "E [<keys>]" once it returned, "K" when the call compacted the
// box. The parent kills it with SIGKILL at a chosen moment (when asked, only once a write has
// landed and its call has not returned), reopens the boxes and checks that they hold exactly
// what the confirmed calls wrote; only the call in flight (a "B" without its "E") may or may
// not have reached the file.

#include "records/storedrecords.h"
#include "store/box.h"
#include "store/recordadapter.h"
#include "store/storefiles.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <fcntl.h>
#include <csignal>
#include <map>
#include <optional>
#include <poll.h>
#include <random>
#include <set>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace crash {

// Its mere presence selects child mode; its value is the directory that holds the boxes.
inline constexpr const char *kDirVar = "BRIMTEL_CRASH_CHILD_DIR";
inline constexpr const char *kSeedVar = "BRIMTEL_CRASH_CHILD_SEED";
// Both names stay in lower case: Box lower-cases names, while readBox() builds the path of the
// compaction file from the name as written here.
inline const QString kSalesBox = QStringLiteral("crash_sales");
inline const QString kPlainBox = QStringLiteral("crash_plain");

inline bool isChild()
{
    return qEnvironmentVariableIsSet(kDirVar);
}

// ---- child -------------------------------------------------------------------------------

inline void say(const QByteArray &line)
{
    // The newline goes into the same buffer, because verify() cuts the output at newlines and a
    // kill between two writes would leave half a line.
    const QByteArray out = line + '\n';
    // One write per line: a pipe write this small is never split, even by SIGKILL.
    qsizetype done = 0;
    while (done < out.size()) {
        const ssize_t n = ::write(1, out.constData() + done, size_t(out.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        // With the pipe gone nobody can be told anything, so the process leaves at once. _exit()
        // runs no destructors, so the boxes stay unclosed, as after a kill.
        if (n <= 0)
            ::_exit(4);
        done += n;
    }
}

// The system's file calls, telling the parent each time bytes reach a file, and pausing a
// moment there so a kill can land between the write and its sync.
class TellingFiles : public StoreFiles
{
public:
    int open(const QByteArray &path, int flags, mode_t mode) override { return m_sys.open(path, flags, mode); }
    int close(int fd) override { return m_sys.close(fd); }
    ssize_t pread(int fd, char *data, size_t n, qint64 offset) override { return m_sys.pread(fd, data, n, offset); }
    // Bytes the kernel has accepted outlive a killed process even when they are not synced, so
    // from here on a reopened box may show the call. The system's result is returned unchanged,
    // short counts included.
    ssize_t pwrite(int fd, const char *data, size_t n, qint64 offset) override
    {
        const ssize_t done = m_sys.pwrite(fd, data, n, offset);
        landed();
        return done;
    }
    qint64 size(int fd) override { return m_sys.size(fd); }
    // Cutting a file changes what a later opening finds just as writing does, so it is announced
    // in the same way.
    int truncate(int fd, qint64 size) override
    {
        const int done = m_sys.truncate(fd, size);
        landed();
        return done;
    }
    int syncData(int fd) override { return m_sys.syncData(fd); }
    int syncDirectory(const QByteArray &dir) override { return m_sys.syncDirectory(dir); }
    bool exists(const QByteArray &path) override { return m_sys.exists(path); }
    int rename(const QByteArray &from, const QByteArray &to) override { return m_sys.rename(from, to); }
    int unlink(const QByteArray &path) override { return m_sys.unlink(path); }
    int makeDirectory(const QByteArray &path) override { return m_sys.makeDirectory(path); }
    std::unique_ptr<View> view(int fd, qint64 size) override { return m_sys.view(fd, size); }
    int lockExclusively(const QString &lockPath, const QString &boxName) override { return m_sys.lockExclusively(lockPath, boxName); }
    void unlock(int lockFd, const QString &lockPath) override { m_sys.unlock(lockFd, lockPath); }

private:
    void landed();
    StoreFiles &m_sys = StoreFiles::system();
};

// The prefix keeps the number 5 ("i:5") apart from the text "5" ("t:5"). Child and parent both use
// this form, so model and file contents compare as plain bytes. A key must hold no space or
// newline, since verify() splits on them; the child's keys, such as s12, obey this.
inline QByteArray keyText(const BoxKey &k)
{
    return k.isInt() ? "i:" + QByteArray::number(k.toInt()) : "t:" + k.toText().toUtf8();
}

// The line goes out before the pause, which gives the parent about a millisecond to notice the W
// and send its kill while the call has not returned.
inline void TellingFiles::landed()
{
    say("W");
    ::usleep(1000);
}

// Builds a sale from its token alone. Token 3145729 gives product 19, quantity 5 and a line total
// of 627.5. The two items, the one payment and localId equal to the key are what readBox() checks,
// so a change here needs one there.
inline Sale saleFor(const QString &key, qint64 token)
{
    Sale s;
    s.localId = key;
    // readBox() gets the token back from this double. That is exact, because a 32-bit seed shifted
    // by 20 stays below 2^52 and a double holds whole numbers up to 2^53.
    s.finalTotal = double(token);
    s.transactionDate = QDateTime::fromMSecsSinceEpoch(1700000000000 + token);
    SaleItem item;
    item.productId = token % 97;
    item.quantity = 1 + token % 5;
    item.unitPrice = 125.5;
    item.lineTotal = 125.5 * double(item.quantity);
    item.productName = QStringLiteral("Item %1").arg(token);
    s.products = {item, item};
    s.payments = {SalePayment{QStringLiteral("cash"), s.finalTotal, {}, {}, {}}};
    return s;
}

// Runs until it is killed; the loop's one other way out is an exception, which prints an X line
// and returns 3. The seed fixes the random numbers, but what they select also depends on the
// contents left by earlier rounds.
inline int childMain()
{
    const QString dir = qEnvironmentVariable(kDirVar);
    const quint32 seed = quint32(qEnvironmentVariableIntValue(kSeedVar));
    RecordRegistry registry;
    registerRecordAdapters(registry);
    // Declared outside the try block, so it outlives the boxes that are given a pointer to it,
    // also while an exception unwinds them.
    TellingFiles files;
    Box::Options options;
    options.files = &files;
    try {
        auto sales = Box::open(dir, kSalesBox, &registry, RecordTypeId<Sale>::value, options);
        auto plain = Box::open(dir, kPlainBox, &registry, std::nullopt, options);
        say("R");
        std::mt19937 rng(seed);
        // n must be above zero, or the remainder divides by zero. Picks from box->length() are
        // therefore guarded by a check for an empty box.
        auto pick = [&](int n) { return int(rng() % quint32(n)); };
        // Seed 3 starts at 3145728, so its first token is 3145729, and about a million tokens fit
        // before those of seed 4 begin. Rounds need different seeds, as a repeated token could
        // make an old value pass for a new one.
        qint64 token = qint64(seed) << 20; // unique across rounds
        for (;;) {
            // Out of 100 draws about 35 put one sale, 10 put several, 20 add, 10 replace, 24
            // delete and 1 clears. From 45 up the plain box is used. Sales have just 25 possible
            // keys, so puts soon overwrite each other and leave the obsolete frames that lead to
            // compaction.
            const int r = pick(100);
            Box *box = r < 45 ? sales.get() : plain.get();
            const QByteArray boxName = box == sales.get() ? "sales" : "plain";
            // Taken before the call, because a compaction shows as a positive count that has
            // dropped to zero afterwards. A clear empties the file too, so it is left out of that
            // test.
            const qint64 obsoleteBefore = box->obsoleteFrames();
            const bool clearing = r >= 99;
            QByteArray line = "B " + boxName;
            QByteArray done = "E";
            if (r < 35) { // one sale
                const QString key = QStringLiteral("s%1").arg(pick(25));
                ++token;
                say(line + " put " + keyText(key) + " n" + QByteArray::number(token));
                box->putRecord(key, saleFor(key, token));
            } else if (r < 45) { // several sales in one call
                std::vector<std::pair<BoxKey, Value>> entries;
                line += " put";
                // Two to four entries. A key may come up twice in one call; the model then keeps
                // the later value, since apply() assigns in argument order.
                for (int i = 0, n = 2 + pick(3); i < n; ++i) {
                    const QString key = QStringLiteral("s%1").arg(pick(25));
                    ++token;
                    line += " " + keyText(key) + " n" + QByteArray::number(token);
                    entries.emplace_back(key, Value::record(saleFor(key, token)));
                }
                say(line);
                box->putAll(std::move(entries));
            } else if (r < 65) { // add one or several plain values
                std::vector<Value> values;
                line += " add";
                // Draws from 60 to 64 add two to five values in one call, the lower ones a single
                // value.
                for (int i = 0, n = r < 60 ? 1 : 2 + pick(4); i < n; ++i) {
                    ++token;
                    line += " n" + QByteArray::number(token);
                    values.emplace_back(QStringLiteral("n%1").arg(token));
                }
                say(line);
                // The box chooses these keys, so they cannot stand in the B line. "E 7 8" tells
                // the parent that the first token of the call went to key 7 and the second to key
                // 8.
                for (quint32 k : box->addAll(std::move(values)))
                    done += " " + QByteArray::number(k);
            } else if (r < 75) { // replace a plain value
                // An empty box has nothing to replace, so a number from 0 to 49 is put as a new
                // key instead.
                const BoxKey key = box->length() ? *box->keyAt(pick(box->length())) : BoxKey(quint32(pick(50)));
                ++token;
                say(line + " put " + keyText(key) + " n" + QByteArray::number(token));
                box->put(key, Value(QStringLiteral("n%1").arg(token)));
            } else if (r < 99) { // delete by key, by keys or by position
                QList<BoxKey> keys;
                // Keys are gathered before anything is deleted, so one can appear twice. On an
                // empty box the list stays empty and the line reads "B plain del", which verify()
                // takes as a call without arguments.
                for (int i = 0, n = 1 + pick(3); i < n && box->length(); ++i)
                    keys.append(*box->keyAt(pick(box->length())));
                line += " del";
                for (const BoxKey &k : keys)
                    line += " " + keyText(k);
                say(line);
                // The position is looked up from the key already announced, so the B line reads
                // the same whichever way the entry is deleted.
                if (keys.size() == 1 && r % 2)
                    box->deleteAt(int(box->keys().indexOf(keys.first())));
                else
                    box->deleteAll(keys);
            } else {
                say(line + " clear");
                box->clear();
            }
            say(done);
            if (!clearing && obsoleteBefore > 0 && box->obsoleteFrames() == 0)
                say("K");
        }
    } catch (const std::exception &e) {
        // Returning after this ends the child without a signal, and round() then puts the tail of
        // the output, this text included, into its error.
        say("X " + QByteArray(e.what()));
        return 3;
    }
}

// ---- parent ------------------------------------------------------------------------------

using Contents = std::map<QByteArray, QByteArray>; // key text -> token

// One B line taken apart. args holds key and token pairs for put, tokens for add, key texts for
// del and nothing for clear.
struct Call
{
    QByteArray box;
    QByteArray op;
    QList<QByteArray> args;
};

struct Stats
{
    int rounds = 0;
    int confirmedCalls = 0;
    int killedInCall = 0;      // rounds whose kill hit a call in flight
    int killedMidWrite = 0;    // ... after its bytes had reached the file, before it returned
    int inFlightApplied = 0;   // ... and that call had reached the file (fully or partly)
    int compactions = 0;
    int repairsSeen = 0;       // opens that cut a torn tail
};

class Runner
{
public:
    Runner(QString executable, QString dir) : m_exe(std::move(executable)), m_dir(std::move(dir))
    {
        registerRecordAdapters(m_registry);
        // Both entries must exist from the start, because verify() compares the boxes it finds in
        // the model. They start empty, so the first round expects a directory without earlier
        // contents.
        m_model["sales"];
        m_model["plain"];
    }

    const Stats &stats() const { return m_stats; }

    // One round: start the child, kill it once `killAfterMs` have passed and it has confirmed
    // `minCalls` calls (with `midWrite`, at the first moment after that when a write has landed
    // and its call not returned), verify. Returns an error text, empty when the boxes hold
    // exactly what they must.
    QString round(quint32 seed, int killAfterMs, bool midWrite = false, int minCalls = 0)
    {
        ++m_stats.rounds;
        int out[2];
        if (::pipe(out) != 0)
            return QStringLiteral("pipe failed");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        // The child's stderr is dropped so that it does not mix with the output of the program
        // running the rounds.
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

        QList<QByteArray> envStore;
        for (char **e = environ; *e; ++e)
            envStore.append(QByteArray(*e));
        envStore.append(QByteArray(kDirVar) + '=' + QFile::encodeName(m_dir));
        envStore.append(QByteArray(kSeedVar) + '=' + QByteArray::number(seed));
        // These pointers lead into the buffers of envStore, which must be complete by now and stay
        // unchanged until the child has been spawned.
        std::vector<char *> envp;
        for (QByteArray &e : envStore)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        QByteArray exe = QFile::encodeName(m_exe);
        char *argv[] = {exe.data(), nullptr};

        pid_t pid = -1;
        const int spawned = posix_spawn(&pid, exe.constData(), &actions, nullptr, argv, envp.data());
        // The write end closed next must not stay open in the parent: reading would then not reach
        // end of file after the child's death, and the draining loop below would hang.
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        if (spawned != 0) {
            ::close(out[0]);
            return QStringLiteral("cannot start %1").arg(m_exe);
        }

        // Keep draining the pipe so the child never blocks on it, then kill.
        QByteArray output;
        // Started after the spawn, so killAfterMs also covers the child's start and the opening of
        // its boxes.
        QElapsedTimer clock;
        clock.start();
        char buf[65536];
        bool eof = false;
        auto ready = [&] {
            // Each confirmed call prints a line starting with E. If the output ends in a W line,
            // no E has followed that write yet, so its call is still running as far as the parent
            // knows.
            return output.count("\nE") >= minCalls && (!midWrite || output.endsWith("\nW\n"));
        };
        while (!eof) {
            const qint64 left = killAfterMs - clock.elapsed();
            // The wait for the wanted moment has a limit: with killAfterMs at 50, the kill is sent
            // after 20050 ms even if that moment has not come.
            if (left <= 0 && (ready() || clock.elapsed() > killAfterMs + 20000))
                break;
            pollfd p{out[0], POLLIN, 0};
            // The timeout is kept at 1 ms or more, because a negative one would make poll() wait
            // without end once the deadline has passed.
            if (::poll(&p, 1, int(std::max<qint64>(left, 1))) > 0) {
                const ssize_t n = ::read(out[0], buf, sizeof buf);
                if (n > 0)
                    output.append(buf, n);
                else if (n == 0)
                    eof = true;
            }
        }
        ::kill(pid, SIGKILL);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        // Lines sent between the last read and the kill are still in the pipe. Without them a call
        // whose E is waiting there would be taken for one in flight.
        for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) != 0;) {
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                break;
            output.append(buf, n);
        }
        ::close(out[0]);
        // Anything but death by SIGKILL means that the child stopped early, through an exception
        // or a crash, and the round then proves nothing about the kill.
        if (!(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL))
            return QStringLiteral("child ended by itself: %1").arg(QString::fromUtf8(output.right(300)));
        return verify(output, seed);
    }

private:
    // Applies a call to the model as if it had run completely. addedKeys, the numbers from the E
    // line, matters for add alone and is matched with the tokens by position.
    static void apply(Contents &c, const Call &call, const QList<QByteArray> &addedKeys)
    {
        if (call.op == "put") {
            for (int i = 0; i + 1 < call.args.size(); i += 2)
                c[call.args[i]] = call.args[i + 1];
        } else if (call.op == "add") {
            for (int i = 0; i < call.args.size() && i < addedKeys.size(); ++i)
                c["i:" + addedKeys[i]] = call.args[i];
        } else if (call.op == "del") {
            for (const QByteArray &k : call.args)
                c.erase(k);
        } else if (call.op == "clear") {
            c.clear();
        }
    }

    // Opens a box as the next user would, repairs included, and collects its entries as key text
    // and token. An exception becomes an error text, so a box that does not open fails the round
    // with a message.
    QString readBox(const QString &name, std::optional<quint8> type, Contents &out)
    {
        try {
            auto box = Box::open(m_dir, name, &m_registry, type);
            // Fewer valid bytes than the file held means that this opening found a damaged end.
            if (box->openReport().validBytes < box->openReport().fileBytes)
                ++m_stats.repairsSeen;
            QString error;
            box->forEach([&](const BoxKey &key, const Value &v) {
                if (const Sale *s = v.recordAs<Sale>()) {
                    if (s->localId != key.toString() || s->products.size() != 2 || s->payments.size() != 1)
                        error = QStringLiteral("sale %1 read back damaged").arg(key.toString());
                    out[keyText(key)] = "n" + QByteArray::number(qint64(s->finalTotal));
                } else if (v.is<QString>()) {
                    out[keyText(key)] = v.get<QString>().toUtf8();
                } else {
                    error = QStringLiteral("unexpected value under %1").arg(key.toString());
                }
            });
            box->close();
            if (QFileInfo::exists(m_dir + u'/' + name + Box::compactionExtension()))
                return QStringLiteral("a compaction file survived the opening of %1").arg(name);
            return error;
        } catch (const std::exception &e) {
            return QStringLiteral("%1 did not open: %2").arg(name, QString::fromUtf8(e.what()));
        }
    }

    // Works in three steps: replay the confirmed calls into the model, read both boxes back, then
    // compare them key by key, allowing differences that the call in flight explains. The child
    // must already be gone, since the boxes are opened here.
    QString verify(const QByteArray &output, quint32 seed)
    {
        std::optional<Call> pending;
        bool pendingWrote = false;
        for (const QByteArray &line : output.split('\n')) {
            // "B sales put t:s4 n3145729" gives the box sales, the operation put and the arguments
            // t:s4 and n3145729. The empty piece after the last newline still yields one empty
            // part, so first() has something to return.
            const QList<QByteArray> parts = line.split(' ');
            if (parts.first() == "B" && parts.size() >= 3) {
                pending = Call{parts[1], parts[2], parts.mid(3)};
                pendingWrote = false;
            } else if (parts.first() == "W") {
                // A W outside a call, for instance during the opening of the boxes, must not count
                // as a write of a later call.
                pendingWrote = pending.has_value();
            } else if (parts.first() == "E" && pending) {
                apply(m_model[pending->box], *pending, parts.mid(1));
                pending.reset();
                ++m_stats.confirmedCalls;
            } else if (parts.first() == "K") {
                ++m_stats.compactions;
            } else if (parts.first() == "X") {
                return QStringLiteral("child failed: %1").arg(QString::fromUtf8(line));
            }
        }
        if (pending)
            ++m_stats.killedInCall;
        if (pending && pendingWrote)
            ++m_stats.killedMidWrite;

        std::map<QByteArray, Contents> actual;
        for (const auto &[box, name, type] : {std::tuple{QByteArray("sales"), kSalesBox, std::optional<quint8>(RecordTypeId<Sale>::value)},
                                              std::tuple{QByteArray("plain"), kPlainBox, std::optional<quint8>()}}) {
            const QString error = readBox(name, type, actual[box]);
            if (!error.isEmpty())
                return QStringLiteral("seed %1: %2").arg(seed).arg(error);
        }

        // Set when the files show a difference that the pending call alone explains. Clearing a
        // box that was already empty leaves no such trace and is not counted.
        bool inFlightSeen = false;
        for (auto &[box, expected] : m_model) {
            const Contents &got = actual[box];
            const bool touched = pending && pending->box == box;
            // A clear must be all or nothing: if entries remain, the comparison below demands the
            // full old contents.
            if (touched && pending->op == "clear" && got.empty()) {
                inFlightSeen = !expected.empty();
                continue;
            }
            // Keys the call in flight may have changed, with the value it would have left.
            std::map<QByteArray, std::optional<QByteArray>> maybe;
            std::set<QByteArray> addable;
            if (touched && pending->op == "put")
                for (int i = 0; i + 1 < pending->args.size(); i += 2)
                    maybe[pending->args[i]] = pending->args[i + 1];
            if (touched && pending->op == "del")
                for (const QByteArray &k : pending->args)
                    maybe[k] = std::nullopt;
            if (touched && pending->op == "add")
                addable.insert(pending->args.begin(), pending->args.end());

            std::set<QByteArray> keys;
            for (const auto &[k, v] : expected)
                keys.insert(k);
            for (const auto &[k, v] : got)
                keys.insert(k);
            // Keys are judged one at a time, so a call on several keys may have reached the file
            // in part. A key passes with its old state or with the one the call would have left,
            // where no value stands for a deleted key.
            for (const QByteArray &k : keys) {
                const auto e = expected.find(k);
                const auto g = got.find(k);
                const std::optional<QByteArray> want = e == expected.end() ? std::nullopt : std::optional(e->second);
                const std::optional<QByteArray> have = g == got.end() ? std::nullopt : std::optional(g->second);
                if (have == want)
                    continue;
                const auto m = maybe.find(k);
                if (m != maybe.end() && have == m->second) {
                    inFlightSeen = true;
                    continue;
                }
                // The keys of an unconfirmed add are unknown, so a new key is accepted by its
                // token. erase() uses the token up: after "add n7 n8" a second new key holding n7
                // is an error.
                if (!want && have && addable.erase(*have)) {
                    inFlightSeen = true;
                    continue;
                }
                return QStringLiteral("seed %1: box %2 key %3 holds %4, expected %5")
                    .arg(seed)
                    .arg(QString::fromUtf8(box), QString::fromUtf8(k), QString::fromUtf8(have.value_or("nothing")),
                         QString::fromUtf8(want.value_or("nothing")));
            }
        }
        if (inFlightSeen)
            ++m_stats.inFlightApplied;
        // What is on disk now is the starting point of the next round.
        m_model = std::move(actual);
        return {};
    }

    QString m_exe;
    QString m_dir;
    RecordRegistry m_registry;
    std::map<QByteArray, Contents> m_model;
    Stats m_stats;
};

} // namespace crash
