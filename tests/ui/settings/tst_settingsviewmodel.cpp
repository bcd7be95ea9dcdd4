/*
 * Drives a SettingsViewModel over storage, login, settings and business services, with a fake back
 * office listening behind them. init() builds the whole stack in a new directory before each test
 * function and data row, and cleanup() takes it down, so stored values do not pass from one test
 * to the next. A test that needs stored values in the form writes them first and then calls
 * makeViewModel(). The checks read both the view model and m_t->settings, which is how an edit
 * held in the form is told apart from one that was written.
 */
#include "settings/settingsviewmodel.h"
#include "business/businessservice.h"
#include "notices/noticecenter.h"
#include "shell/appservices.h"
#include "shell/navigator.h"
#include "support/coro.h"
#include "support/fakebackoffice.h"
#include "support/loginfixture.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using test::LoginFixture;

// The settings screen's rules: the form read once, the save order and its check, the branch
// choice, the slider's values, the printer switch written at once, and logout.
class TestSettingsViewModel : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeBackOffice> m_office;
    std::unique_ptr<LoginFixture> m_t;
    std::unique_ptr<NoticeCenter> m_notices;
    std::unique_ptr<AppServices> m_services;

    // The caller owns the view model and must let it go before cleanup() frees the services it was
    // given; a local variable in the test does that.
    std::unique_ptr<SettingsViewModel> makeViewModel()
    {
        auto vm = std::make_unique<SettingsViewModel>();
        vm->setServices(m_services.get());
        return vm;
    }
    // Locations as a previous run stored them; the business service restores them.
    void storeLocations(const char *json)
    {
        // The text must be in storage before init() runs, since init() is what makes the business
        // service load it. In the other order the service would not know these branches.
        m_t->storage->saveLocationsData(QString::fromUtf8(json));
        m_t->business->init();
    }
    // Keeps order and length: an entry without a "name" adds an empty string instead of being
    // skipped, so it shows up as a difference in a comparison.
    static QStringList names(const QVariantList &locations)
    {
        QStringList out;
        for (const QVariant &l : locations)
            out.append(l.toMap().value(QStringLiteral("name")).toString());
        return out;
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_office = std::make_unique<FakeBackOffice>();
        m_office->addDefaultAccounts();
        // Listening comes first because the base address is read right after it, for the fixture
        // and for the installation settings. If this check fails, Qt Test skips the test function.
        QVERIFY(m_office->listen());
        m_t = std::make_unique<LoginFixture>(m_dir->path(), m_office->baseUrl());
        m_t->settings->setInstallation(m_office->baseUrl(), FakeBackOffice::clientId(), FakeBackOffice::clientSecret());
        m_notices = std::make_unique<NoticeCenter>();
        // These are borrowed pointers. The view model therefore writes to the same settings object
        // that the tests read through m_t, with no copy in between.
        ServiceRefs refs;
        refs.storage = m_t->storage.get();
        refs.auth = m_t->auth.get();
        refs.settings = m_t->settings.get();
        refs.business = m_t->business.get();
        refs.store = &m_t->store;
        refs.notices = m_notices.get();
        m_services = std::make_unique<AppServices>(refs);
    }
    void cleanup()
    {
        // The reverse of the order in init(). The services were built from pointers to the notice
        // center and the fixture, and the fixture was given the office's address and the
        // directory's path, so each object goes before the ones it relies on.
        m_services.reset();
        m_notices.reset();
        m_t.reset();
        m_office.reset();
        m_dir.reset();
    }

    void aFreshTerminalShowsTheDefaults()
    {
        auto vm = makeViewModel();
        QCOMPARE(vm->businessName(), QStringLiteral("BRIMTEL"));
        QCOMPARE(vm->businessAddress(), QString());
        QCOMPARE(vm->businessPhone(), QString());
        QCOMPARE(vm->syncIntervalText(), QStringLiteral("Sync Interval: 60s"));
        QVERIFY(vm->useThermalPrinter());
        QVERIFY(!vm->hasLocations());
        // An invalid QVariant, not 0 or -1, is how the view model says that no branch is chosen.
        QVERIFY(!vm->selectedLocationIdValue().isValid());
    }

    void saveWritesInOrderThenSaysSo()
    {
        storeLocations(R"([{"id":1,"name":"Main Store"},{"id":2,"name":"Lekki Branch"}])");
        auto vm = makeViewModel();
        vm->setBusinessName(QStringLiteral("Ada's Shop"));
        vm->setBusinessAddress(QString());
        vm->setBusinessPhone(QStringLiteral("0803 000 0000"));
        vm->moveSyncInterval(120);
        // Index 1 is the second entry, whose id is 2. That id, not the index, is the last figure
        // in the final three rows expected below.
        vm->chooseLocationAt(1);

        // Each setter notifies; what is stored at each notice shows the order of the writes.
        QStringList seen;
        // Connected after the edits, so only the writes made by save() are recorded. The lambda
        // refers to the local list, so the settings must not change again once this function has
        // returned.
        connect(m_t->settings.get(), &SettingsService::changed, this, [&] {
            SettingsService &s = *m_t->settings;
            seen.append(QStringLiteral("%1|%2|%3|%4|%5")
                            .arg(s.businessName(), s.businessAddress(), s.businessPhone())
                            .arg(s.syncIntervalSeconds())
                            .arg(s.terminalLocationId() ? QString::number(*s.terminalLocationId()) : QStringLiteral("-")));
        });
        vm->save();
        // The rows follow the writes: name, address, phone, interval, location, then the scanner
        // values. The second row equals the first because the address is written as empty, which
        // it already was, and the setter gives notice all the same. Comparing the whole list also
        // fixes the number of notices at seven, so another write in save() needs another row here.
        QCOMPARE(seen, (QStringList{
                           QStringLiteral("Ada's Shop|||60|-"),
                           QStringLiteral("Ada's Shop|||60|-"),
                           QStringLiteral("Ada's Shop||0803 000 0000|60|-"),
                           QStringLiteral("Ada's Shop||0803 000 0000|120|-"),
                           QStringLiteral("Ada's Shop||0803 000 0000|120|2"),
                           // Then the scanner's two thresholds.
                           QStringLiteral("Ada's Shop||0803 000 0000|120|2"),
                           QStringLiteral("Ada's Shop||0803 000 0000|120|2"),
                       }));
        QCOMPARE(m_notices->text(), QStringLiteral("Settings saved successfully"));
        QCOMPARE(m_notices->kind(), NoticeCenter::Dark);
    }

    void anEmptyNameStopsTheSave()
    {
        auto vm = makeViewModel();
        // The spy starts before the edits, so the count of zero below covers the typing as well as
        // the refused save.
        QSignalSpy changed(m_t->settings.get(), &SettingsService::changed);
        vm->setBusinessName(QString());
        vm->setBusinessPhone(QStringLiteral("123"));
        QCOMPARE(vm->businessNameError(), QString()); // not while typing
        vm->save();
        QCOMPARE(vm->businessNameError(), QStringLiteral("Please enter business name"));
        // The phone number was acceptable but is not written either: the name is checked before
        // the first write, so a refused save leaves nothing half stored.
        QCOMPARE(changed.count(), 0);
        QVERIFY(!m_notices->isVisible());
        QCOMPARE(m_t->settings->businessPhone(), QString());
        // Corrected, the field is no longer marked.
        vm->setBusinessName(QStringLiteral("A"));
        QCOMPARE(vm->businessNameError(), QString());
    }

    // The scanner's thresholds are checked by the same rules as brimtel-cli settings set.
    void scanThresholdsAreChecked_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("gap");
        QTest::addColumn<QString>("keysError");
        QTest::addColumn<QString>("gapError");
        // An empty expected error means that the field passes. Only this row passes in both
        // fields, so only its values, 6 and 50, end up in the settings. In the last row both
        // fields get a message from a single save, which shows that the check does not stop at the
        // first bad field, and that an empty field counts as no number.
        QTest::newRow("fine") << "6" << "50" << "" << "";
        QTest::newRow("one key") << "1" << "30" << "A scan must be 2 to 64 keys long" << "";
        QTest::newRow("a person's pace") << "4" << "150" << "" << "The time between scanner keys must be 5 to 100 ms";
        QTest::newRow("not numbers") << "x" << "" << "Enter a whole number" << "Enter a whole number";
    }
    void scanThresholdsAreChecked()
    {
        QFETCH(QString, keys);
        QFETCH(QString, gap);
        QFETCH(QString, keysError);
        QFETCH(QString, gapError);
        auto vm = makeViewModel();
        // The form holds these values as text, so something like "x" can stay in the field until
        // save() checks it.
        QCOMPARE(vm->scanMinLengthText(), QStringLiteral("4"));
        QCOMPARE(vm->scanKeyGapText(), QStringLiteral("30"));
        vm->setScanMinLengthText(keys);
        vm->setScanKeyGapText(gap);
        vm->save();
        QCOMPARE(vm->scanMinLengthError(), keysError);
        QCOMPARE(vm->scanKeyGapError(), gapError);
        // Worked out from the row, not from the view model. A row with either error must leave the
        // defaults, 4 and 30, in place; the conditionals below also avoid converting text such as
        // "x".
        const bool saved = keysError.isEmpty() && gapError.isEmpty();
        QCOMPARE(m_t->settings->scanMinLength(), saved ? keys.toLongLong() : 4);
        QCOMPARE(m_t->settings->scanKeyGapMs(), saved ? gap.toLongLong() : 30);
        if (!saved) {
            // Corrected, the marks go as the cashier types.
            vm->setScanMinLengthText(QStringLiteral("4"));
            vm->setScanKeyGapText(QStringLiteral("30"));
            QCOMPARE(vm->scanMinLengthError(), QString());
            QCOMPARE(vm->scanKeyGapError(), QString());
        }
    }

    void scannerModeWritesAtOnce()
    {
        auto vm = makeViewModel();
        QVERIFY(!vm->scannerMode());
        vm->setScannerMode(true);
        // Read back without any save(), so the setter itself must have done the write.
        QVERIFY(m_t->settings->scannerMode());
        QVERIFY(vm->scannerMode());
    }

    void theFormIsReadOnceAndDiscardedUnsaved()
    {
        m_t->settings->setBusinessName(QStringLiteral("Stored"));
        {
            // The block destroys the view model while it still holds unsaved edits. The checks
            // after it then show that closing the form writes nothing: the name is still
            // "Elsewhere" and the interval is still 60, not 300.
            auto vm = makeViewModel();
            QCOMPARE(vm->businessName(), QStringLiteral("Stored"));
            // A change of the stored value while editing does not overwrite the field.
            m_t->settings->setBusinessName(QStringLiteral("Elsewhere"));
            QCOMPARE(vm->businessName(), QStringLiteral("Stored"));
            vm->setBusinessName(QStringLiteral("Typed"));
            vm->moveSyncInterval(300);
        }
        QCOMPARE(m_t->settings->businessName(), QStringLiteral("Elsewhere"));
        QCOMPARE(m_t->settings->syncIntervalSeconds(), 60);
    }

    void locationChoice_data()
    {
        QTest::addColumn<QByteArray>("locations");
        QTest::addColumn<int>("stored");   // -1: none stored
        QTest::addColumn<int>("index");    // shown by the drop-down
        QTest::addColumn<int>("choose");   // -1: nothing chosen
        QTest::addColumn<int>("saved");    // -1: key absent after saving
        const QByteArray two = R"([{"id":1,"name":"Main Store"},{"id":2,"name":"Lekki Branch"}])";
        QTest::newRow("no locations") << QByteArray() << -1 << -1 << -1 << -1;
        // With no list there is nothing to select, yet the stored 7 must survive the save.
        QTest::newRow("no locations, one stored") << QByteArray() << 7 << -1 << -1 << 7;
        // Id 2 is the second entry, so the drop-down shows index 1; ids and indexes are not
        // interchangeable.
        QTest::newRow("stored and listed") << two << 2 << 1 << -1 << 2;
        // Id 9 matches no entry, so the index is -1. Saving without a choice keeps 9 instead of
        // clearing it, so a branch missing from the list does not lose the terminal its setting.
        QTest::newRow("stored, not listed") << two << 9 << -1 << -1 << 9;
        // Choosing index 0 replaces the stored 9 with the id of that entry, 1.
        QTest::newRow("chosen") << two << 9 << -1 << 0 << 1;
        QTest::newRow("none stored, none chosen") << two << -1 << -1 << -1 << -1;
    }
    void locationChoice()
    {
        QFETCH(QByteArray, locations);
        QFETCH(int, stored);
        QFETCH(int, choose);
        if (!locations.isEmpty())
            storeLocations(locations.constData());
        // For -1 the setter is not called at all, so the key stays absent instead of holding -1.
        if (stored >= 0)
            m_t->settings->setTerminalLocationId(stored);
        auto vm = makeViewModel();
        QCOMPARE(vm->hasLocations(), !locations.isEmpty());
        if (!locations.isEmpty())
            QCOMPARE(names(vm->locations()), (QStringList{QStringLiteral("Main Store"), QStringLiteral("Lekki Branch")}));
        // QTEST looks up the named column of the current row itself, which is why "index" and
        // "saved" have no QFETCH.
        QTEST(vm->selectedLocationIndex(), "index");
        if (choose >= 0)
            vm->chooseLocationAt(choose);
        vm->save();
        const std::optional<qint64> saved = m_t->settings->terminalLocationId();
        // An empty optional is turned into -1 to match the column, so an absent key can be told
        // from a stored id.
        QTEST(saved ? int(*saved) : -1, "saved");
    }

    // The form opens with the server's business details for what this terminal never saved,
    // and with its own once saved.
    void serverDetailsFillWhatWasNeverSaved()
    {
        test::await(m_t->auth->login(QStringLiteral("cashier"), QStringLiteral("cashier-pw")));
        const std::optional<BusinessDetails> server = m_t->business->details();
        // Guards the dereferences below, and makes sure that there is a server name for the form
        // to fall back on.
        QVERIFY(server && !server->name.isEmpty());
        auto vm = makeViewModel();
        QCOMPARE(vm->businessName(), server->name);
        QCOMPARE(vm->businessAddress(), server->addressLine1.value_or(QString()));
        // The form shows the server's number filtered, not raw, so the expected value has to pass
        // through the same function.
        QCOMPARE(vm->businessPhone(), SettingsViewModel::phoneCharacters(server->mobile.value_or(QString())));
        m_t->settings->setBusinessName(QStringLiteral("Ada's Shop"));
        m_t->settings->setBusinessAddress(QStringLiteral("1 Lagos Road"));
        m_t->settings->setBusinessPhone(QStringLiteral("0803"));
        // A second view model is needed because the first has already filled its fields and would
        // not pick up the three values just stored.
        auto again = makeViewModel();
        QCOMPARE(again->businessName(), QStringLiteral("Ada's Shop"));
        QCOMPARE(again->businessAddress(), QStringLiteral("1 Lagos Road"));
        QCOMPARE(again->businessPhone(), QStringLiteral("0803"));
    }

    void phoneKeepsPhoneCharacters_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("plain") << "08031234567" << "08031234567";
        QTest::newRow("international") << "+234 (803) 123-4567" << "+234 (803) 123-4567";
        // The letters and the full stop go but the spaces stay: "call" leaves the space after it,
        // and "ext." leaves the spaces on both sides, hence two of them before the 5.
        QTest::newRow("letters pasted") << "call 0803 ext. 5" << " 0803  5";
        QTest::newRow("nothing left") << "n/a" << "";
    }
    void phoneKeepsPhoneCharacters()
    {
        QFETCH(QString, typed);
        auto vm = makeViewModel();
        // The filter works as the value is set; no save() is involved.
        vm->setBusinessPhone(typed);
        QTEST(vm->businessPhone(), "kept");
    }

    void theBranchListFollowsTheBusiness()
    {
        m_t->settings->setTerminalLocationId(12); // the cashier's business's second branch
        auto vm = makeViewModel();
        QVERIFY(!vm->hasLocations());
        // The stored id 12 has nothing to match yet, so no entry is selected.
        QCOMPARE(vm->selectedLocationIndex(), -1);
        // A login downloads the business's locations; the open screen shows them.
        test::await(m_t->auth->login(QStringLiteral("cashier"), QStringLiteral("cashier-pw")));
        // This is still the view model made before the login. Unlike the text fields, the list and
        // the index are not fixed when the form opens: the index goes from -1 to 1 without a call
        // on the view model.
        QVERIFY(vm->hasLocations());
        QCOMPARE(vm->locations().size(), m_t->business->locations().size());
        QCOMPARE(vm->selectedLocationIndex(), 1);
    }

    void theSliderGivesTensFrom30To300_data()
    {
        QTest::addColumn<double>("position");
        QTest::addColumn<int>("seconds");
        QTest::newRow("low end") << 30.0 << 30;
        // Values outside the range are pulled to its nearer end: 12 gives 30, not 10, and 320
        // gives 300.
        QTest::newRow("below the range") << 12.0 << 30;
        // Inside the range the value goes to the nearest ten, so 44 falls to 40 and 46 rises to
        // 50.
        QTest::newRow("between, lower") << 44.0 << 40;
        QTest::newRow("between, upper") << 46.0 << 50;
        QTest::newRow("high end") << 300.0 << 300;
        QTest::newRow("above the range") << 320.0 << 300;
    }
    void theSliderGivesTensFrom30To300()
    {
        QFETCH(double, position);
        auto vm = makeViewModel();
        vm->moveSyncInterval(position);
        QTEST(vm->syncInterval(), "seconds");
        // The label must show the stepped value, not the raw position: for 44 it reads 40s.
        QCOMPARE(vm->syncIntervalText(), QStringLiteral("Sync Interval: %1s").arg(vm->syncInterval()));
    }

    void anIntervalOffTheStepsShowsUntilMoved()
    {
        m_t->settings->setSyncInterval(45);
        auto vm = makeViewModel();
        QCOMPARE(vm->syncIntervalText(), QStringLiteral("Sync Interval: 45s"));
        // Saving an untouched form must not round the interval, so 45 stays 45.
        vm->save();
        QCOMPARE(m_t->settings->syncIntervalSeconds(), 45);
        // Moving to the very value already held still applies the steps. 45 lies halfway between
        // 40 and 50 and goes up, to 50.
        vm->moveSyncInterval(45);
        QCOMPARE(vm->syncIntervalText(), QStringLiteral("Sync Interval: 50s"));
    }

    void thePrinterSwitchWritesAtOnceAndFollowsTheSetting()
    {
        auto vm = makeViewModel();
        QSignalSpy follows(vm.get(), &SettingsViewModel::useThermalPrinterChanged);
        vm->setUseThermalPrinter(false);
        QVERIFY(!m_t->settings->useThermalPrinter());
        QVERIFY(!vm->useThermalPrinter());
        m_t->settings->setUseThermalPrinter(true); // changed elsewhere (the selling screen)
        QVERIFY(vm->useThermalPrinter());
        // One notice at least for switching off and one for switching back on. It is a lower
        // bound, so a repeated notice for the same value does not fail the test.
        QVERIFY(follows.count() >= 2);
    }

    // The receipt printer is chosen from the system's printers and written at once; a chosen
    // one the system lost stays listed as missing, and "Print dialog" forgets the choice.
    void receiptPrinterChoice()
    {
        auto vm = makeViewModel();
        // The names come from a function handed in, so the result does not depend on the printers
        // of the machine running the test.
        vm->setPrinterNames([] { return QStringList{QStringLiteral("TM-T20"), QStringLiteral("Office")}; });
        // Asks the view model for the list on every call, so the same lambda serves both before
        // and after the names are replaced.
        auto labels = [&] {
            QStringList out;
            for (const QVariant &p : vm->receiptPrinters())
                out.append(p.toMap().value(QStringLiteral("label")).toString());
            return out;
        };
        QCOMPARE(labels(), (QStringList{QStringLiteral("Print dialog (choose each time)"), QStringLiteral("TM-T20"),
                                        QStringLiteral("Office")}));
        // Index 0 is the print dialog, so the system's printers start at 1.
        QCOMPARE(vm->receiptPrinterIndex(), 0);
        vm->chooseReceiptPrinterAt(1);
        QCOMPARE(m_t->settings->receiptPrinter(), QStringLiteral("TM-T20"));
        QCOMPARE(vm->receiptPrinterIndex(), 1);

        // The chosen printer is now gone from the system. The missing one is placed after the
        // dialog at 0 and "Office" at 1, which makes its index 2.
        vm->setPrinterNames([] { return QStringList{QStringLiteral("Office")}; });
        QCOMPARE(labels().last(), QStringLiteral("TM-T20 (not available)"));
        QCOMPARE(vm->receiptPrinterIndex(), 2);
        vm->chooseReceiptPrinterAt(0);
        // Choosing the dialog clears the stored name, so the missing printer is no longer the
        // choice.
        QCOMPARE(m_t->settings->receiptPrinter(), QString());

        QVERIFY(!vm->cashDrawer());
        vm->setCashDrawer(true);
        QVERIFY(m_t->settings->cashDrawer());
    }

    void logoutEndsTheLogin()
    {
        test::await(m_t->auth->login(QStringLiteral("cashier"), QStringLiteral("cashier-pw")));
        auto vm = makeViewModel();
        // Created after the login, so only navigation caused by logout() is counted. The checks
        // follow without a wait: the route, the login state and the stored token must all have
        // changed by the time logout() returns.
        QSignalSpy routes(m_services->navigator(), &Navigator::navigationRequested);
        vm->logout();
        QCOMPARE(routes.count(), 1);
        QCOMPARE(routes.first().first().toString(), QStringLiteral("home"));
        QVERIFY(!m_t->auth->isAuthenticated());
        QVERIFY(!m_t->storage->getTokenData());
    }
};

// The .moc include below is needed because a class with Q_OBJECT is defined in a .cpp file, where
// no header brings in its generated code.
BRIMTEL_REGISTER_TEST(TestSettingsViewModel)
#include "tst_settingsviewmodel.moc"
