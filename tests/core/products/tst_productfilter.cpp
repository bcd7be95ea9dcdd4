/*
 * Runs one small fixed shop and one large random catalogue through ProductFilter, then checks
 * CatalogueChips on a handful of hand-made products. A filter is first given its list with
 * setProducts() and then asked with apply(), which answers with row positions in that list, not
 * product ids. The static passes() looks at one product without any filter object, so it serves as
 * the reference that apply() is measured against. Because a filter object lives on between apply()
 * calls, two of the tests reuse one object on purpose, to catch results carried over from an
 * earlier query or list.
 */
#include "products/productfilter.h"

#include <QRandomGenerator>
#include <QtTest>

// The catalogue search: what passes the text, category and brand tests, that the keyed and
// narrowing search always agrees with the plain test, and the chips' order and names.
class TestProductFilter : public QObject
{
    Q_OBJECT

    static Product product(qint64 id, const QString &name, const QString &sku, std::optional<qint64> category = {},
                           std::optional<qint64> brand = {})
    {
        // Fields not set here, such as the category and brand names, keep their defaults; the
        // chips test fills those in by hand.
        Product p;
        p.id = id;
        p.name = name;
        p.sku = sku;
        p.categoryId = category;
        p.brandId = brand;
        return p;
    }

    // The rows of the data table below count on these exact values. Product 5 has neither category
    // nor brand, so a category or brand filter must drop it, and "xabc1" holds "abc" in the sku
    // only, away from its start.
    static QList<Product> shop()
    {
        return {
            product(1, QStringLiteral("Abc Soap"), QStringLiteral("SOAP-1"), 10, 100),
            product(2, QStringLiteral("Peak Milk"), QStringLiteral("xabc1"), 20, 100),
            product(3, QStringLiteral("Milo Tin"), QStringLiteral("ML-400"), 20, 200),
            product(4, QStringLiteral("Golden Penny"), QStringLiteral("gp-1"), 10, 200),
            product(5, QStringLiteral("Ça Va Soap"), QStringLiteral("CV"), std::nullopt, std::nullopt),
        };
    }

    // The rows must come from a filter that was given this same list, since each one is used as an
    // index into it. The order of the rows is kept, so comparing the ids checks the order of the
    // result too.
    static QList<qint64> idsOf(const QList<Product> &products, const std::vector<int> &rows)
    {
        QList<qint64> ids;
        for (int row : rows)
            ids.append(products.at(row).id);
        return ids;
    }

private slots:
    void filtersByTextCategoryAndBrand_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("category"); // 0: none
        QTest::addColumn<qint64>("brand");    // 0: none
        QTest::addColumn<QList<qint64>>("ids");

        // The expected ids stand in shop order, because QCOMPARE on lists is sensitive to order.
        QTest::newRow("empty shows all") << "" << 0ll << 0ll << QList<qint64>{1, 2, 3, 4, 5};
        QTest::newRow("upper case finds name and sku") << "ABC" << 0ll << 0ll << QList<qint64>{1, 2};
        QTest::newRow("sku part") << "ml-4" << 0ll << 0ll << QList<qint64>{3};
        QTest::newRow("no match") << "abcd" << 0ll << 0ll << QList<qint64>{};
        QTest::newRow("non-ascii lower-cased") << "ÇA" << 0ll << 0ll << QList<qint64>{5};
        QTest::newRow("blank inside") << "n p" << 0ll << 0ll << QList<qint64>{4};
        // One character is enough to search: "1" is in the skus SOAP-1, xabc1 and gp-1, which
        // gives 1, 2 and 4, while ML-400 has none.
        QTest::newRow("digit") << "1" << 0ll << 0ll << QList<qint64>{1, 2, 4};
        QTest::newRow("category") << "" << 20ll << 0ll << QList<qint64>{2, 3};
        QTest::newRow("brand") << "" << 0ll << 200ll << QList<qint64>{3, 4};
        QTest::newRow("both filters") << "" << 20ll << 200ll << QList<qint64>{3};
        // The filters combine as "and": "m" alone would find Peak Milk and Milo Tin, but category
        // 10 with brand 100 leaves only Abc Soap, which has no "m" in name or sku.
        QTest::newRow("text and both filters") << "m" << 10ll << 100ll << QList<qint64>{};
        // Product 5 also has "Soap" in its name and is left out for want of a category.
        QTest::newRow("text and category") << "soap" << 10ll << 0ll << QList<qint64>{1};
        QTest::newRow("unknown category") << "" << 99ll << 0ll << QList<qint64>{};
    }
    void filtersByTextCategoryAndBrand()
    {
        QFETCH(QString, text);
        QFETCH(qint64, category);
        QFETCH(qint64, brand);
        QFETCH(QList<qint64>, ids);
        const QList<Product> products = shop();
        // The table's 0 becomes an empty optional here. Passing it on as a value would ask for
        // products whose category id is 0, and the random test below does use 0 as a real id.
        ProductFilter::Query query{text, category ? std::optional(category) : std::nullopt,
                                   brand ? std::optional(brand) : std::nullopt};
        ProductFilter filter;
        filter.setProducts(products);
        QCOMPARE(idsOf(products, filter.apply(query)), ids);
        // The plain test agrees product by product.
        QList<qint64> plain;
        for (const Product &p : products)
            if (ProductFilter::passes(p, query))
                plain.append(p.id);
        QCOMPARE(plain, ids);
    }

    // Typing, deleting, pasting and switching filters in any order: the narrowed search
    // always equals a fresh scan.
    void narrowingAgreesWithTheFullScan()
    {
        // The fixed seed repeats the same sequence on each run, so a failing step can be
        // reproduced.
        QRandomGenerator random(1234);
        // The words overlap on purpose ("ric", "bag", "ri") and mix upper and lower case, so short
        // queries match many products and each further key drops some of them.
        const QStringList words{QStringLiteral("rice"), QStringLiteral("Rice Bag"), QStringLiteral("oil"),
                                QStringLiteral("ORIGINAL"), QStringLiteral("bag"), QStringLiteral("ric-5")};
        QList<Product> products;
        for (int i = 0; i < 400; ++i) {
            const QString name = words.at(random.bounded(words.size())) + QLatin1Char(' ')
                + words.at(random.bounded(words.size()));
            // About a quarter of the products get no category and, drawn separately, about a
            // quarter no brand. The ids run from 0 to 2, so a filter on id 0 must stay distinct
            // from no filter.
            products.append(product(i + 1, name, QStringLiteral("ric-%1").arg(i),
                                    random.bounded(4) ? std::optional<qint64>(random.bounded(3)) : std::nullopt,
                                    random.bounded(4) ? std::optional<qint64>(random.bounded(3)) : std::nullopt));
        }
        ProductFilter filter;
        filter.setProducts(products);
        ProductFilter::Query query;
        const QString keys = QStringLiteral("ricebag oil-5");
        for (int step = 0; step < 3000; ++step) {
            switch (random.bounded(6)) {
            // Three of the six draws type a key, so the text tends to grow, which is the case
            // where a search can be narrowed from the one before.
            case 0:
            case 1:
            case 2:
                query.text += keys.at(random.bounded(keys.size()));
                break;
            case 3:
                // Removes one or two characters. QString::chop() empties a text that is shorter
                // than that, so no check for an empty query is needed.
                query.text.chop(1 + random.bounded(2));
                break;
            case 4:
                query.categoryId = random.bounded(2) ? std::optional<qint64>(random.bounded(3)) : std::nullopt;
                break;
            default:
                query.brandId = random.bounded(2) ? std::optional<qint64>(random.bounded(3)) : std::nullopt;
                break;
            }
            // Longer texts would match next to nothing; starting again from an empty text also
            // tests the jump from a narrow result back to the whole list.
            if (query.text.size() > 6)
                query.text.clear();
            std::vector<int> expected;
            for (int i = 0; i < products.size(); ++i)
                if (ProductFilter::passes(products.at(i), query))
                    expected.push_back(i);
            // Rows are gathered in ascending order above, so apply() must return them in list
            // order as well. The step and the text in the message locate the failure; the category
            // and brand are not printed.
            QVERIFY2(filter.apply(query) == expected,
                     qPrintable(QStringLiteral("step %1, query \"%2\"").arg(step).arg(query.text)));
        }
    }

    void newListIsSearchedWhole()
    {
        ProductFilter filter;
        filter.setProducts(shop());
        // This first search leaves a result for "milk" in the filter. Repeating the same text
        // after setProducts() would miss row 5, product 6, if that result were still used.
        QCOMPARE(filter.apply({QStringLiteral("milk")}).size(), size_t(1));
        QList<Product> more = shop();
        more.append(product(6, QStringLiteral("Dano Milk"), QStringLiteral("dn")));
        filter.setProducts(more);
        QCOMPARE(idsOf(more, filter.apply({QStringLiteral("milk")})), (QList<qint64>{2, 6}));
    }

    // A chip keeps the place where its id was first met but takes the name met last: category 7
    // comes as "Drinks", then 5 as "Food", then 7 again as "Beverages", giving 7 Beverages, 5
    // Food.
    void chipsFollowFirstMeetingAndLastName()
    {
        QList<Product> products;
        Product a = product(1, QStringLiteral("a"), {}, 7);
        a.categoryName = QStringLiteral("Drinks");
        a.brandId = 3;
        a.brandName = QStringLiteral("Nestle");
        Product b = product(2, QStringLiteral("b"), {}, 5);
        b.categoryName = QStringLiteral("Food");
        Product noName = product(3, QStringLiteral("c"), {}, 9); // a category id without its name
        Product renamed = product(4, QStringLiteral("d"), {}, 7);
        renamed.categoryName = QStringLiteral("Beverages");
        renamed.brandName = QStringLiteral("Orphan"); // a brand name without its id
        Product second = product(5, QStringLiteral("e"), {}, 5);
        second.categoryName = QStringLiteral("Food");
        second.brandId = 1;
        second.brandName = QStringLiteral("Dangote");
        products << a << b << noName << renamed << second;

        const CatalogueChips chips = CatalogueChips::collect(products);
        using Chip = CatalogueChips::Chip;
        QCOMPARE(chips.categories, (QList<Chip>{{7, QStringLiteral("Beverages")}, {5, QStringLiteral("Food")}}));
        // Brand 3 stays before brand 1, so the order is that of meeting and not of ids. "Orphan"
        // makes no chip, as it has no id to belong to.
        QCOMPARE(chips.brands, (QList<Chip>{{3, QStringLiteral("Nestle")}, {1, QStringLiteral("Dangote")}}));
        QVERIFY(CatalogueChips::collect({}).categories.isEmpty());
    }
};

BRIMTEL_REGISTER_GUILESS_TEST(TestProductFilter)
#include "tst_productfilter.moc"
