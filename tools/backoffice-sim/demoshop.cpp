/*
 * Builds the whole demo shop as one JSON object. build() asks one helper per section for its list
 * and nests the results under fixed member names, passing the two sizes on to the catalogue. The
 * helpers share no state and read no clock, so what they return depends on their arguments alone.
 * Sections point at each other through plain numeric ids, such as a customer's price group or a
 * category's parent, and nothing here checks those links, so ids have to be changed on both sides
 * together.
 */
#include "demoshop.h"

#include "democatalogue.h"

namespace sim {

namespace {

// Builds one user with every member present, so a missing value shows as null and not as an absent
// key. A null `last`, `username` or `password` becomes JSON null. The email is derived from the
// username, so it is null along with it, and the presence of a password alone decides allow_login.
Json user(int id, const char *username, const char *password, const char *first, const char *last,
          bool admin, const Json &permissions)
{
    // The null tests matter because building JSON text from a null character pointer is undefined.
    // `first` has no such test and must not be null.
    return Json{{"id", id},
                {"user_type", "user"},
                {"surname", nullptr},
                {"first_name", first},
                {"last_name", last ? Json(last) : Json()},
                {"username", username ? Json(username) : Json()},
                {"email", username ? Json(std::string(username) + "@brimtel-demo.test") : Json()},
                {"language", "en"},
                {"contact_no", nullptr},
                {"address", nullptr},
                {"business_id", 1},
                {"allow_login", password ? 1 : 0},
                {"status", "active"},
                {"is_cmmsn_agnt", 0},
                {"cmmsn_percent", "0.00"},
                {"is_service_staff", 0},
                {"is_admin", admin},
                {"all_permissions", permissions},
                {"password", password ? Json(password) : Json()}};
}

// Five users: an administrator and a cashier who can log in, and three staff members who cannot
// because they have no password. The id 1 given to the administrator is also used as owner_id in
// business() and as created_by in several lists.
Json users()
{
    Json list = Json::array();
    list.push_back(user(1, DemoShop::adminUser, DemoShop::adminPassword, "Ada", "Okafor", true,
                        DemoShop::allPermissions()));
    list.push_back(user(2, DemoShop::cashierUser, DemoShop::cashierPassword, "Chidi", "Eze", false,
                        DemoShop::cashierPermissions()));
    // A username does not imply a login: user 3 has a name but a null password, so allow_login is
    // 0. User 4 has neither, and no last name or email.
    Json waiter = user(3, "tunde.waiter", nullptr, "Tunde", "Bakare", false, Json::array());
    // user() writes the staff and agent flags as 0, so they are set afterwards. Assigning to an
    // existing member keeps its place in the ordered object.
    waiter["is_service_staff"] = 1;
    Json waitress = user(4, nullptr, nullptr, "Bisi", nullptr, false, Json::array());
    waitress["is_service_staff"] = 1;
    Json agent = user(5, "emeka.agent", nullptr, "Emeka", "Nwosu", false, Json::array());
    agent["is_cmmsn_agnt"] = 1;
    // Kept as text with two decimals, the same form as the "0.00" that user() writes for everybody
    // else.
    agent["cmmsn_percent"] = "2.50";
    list.push_back(waiter);
    list.push_back(waitress);
    list.push_back(agent);
    return list;
}

// Builds the business record, with its currency nested inside it. The settings object is finished
// first because it is embedded as a string, which a reader has to parse a second time. Carousel
// slides 1, 2 and 4 have a picture, while slide 3 is empty text and slide 5 is null, so a reader
// meets both forms of "no picture".
Json business()
{
    // The point-of-sale settings travel as JSON text, with a gap in the carousel numbering.
    const Json pos{{"amount_rounding_method", nullptr},
                   {"disable_pay_checkout", 0},
                   {"disable_draft", 0},
                   {"disable_express_checkout", 0},
                   {"hide_product_suggestion", 0},
                   {"disable_discount", 0},
                   {"disable_order_tax", 0},
                   {"is_pos_subtotal_editable", 0},
                   {"carousel_image_1", "welcome.png"},
                   {"carousel_image_2", "weekly_offers.png"},
                   {"carousel_image_3", ""},
                   {"carousel_image_4", "loyalty_club.png"},
                   {"carousel_image_5", nullptr}};
    // The currency id 86 appears twice, as currency_id and inside the nested currency, and the two
    // must stay equal. The currency symbol is a non-ASCII literal, so this source has to stay
    // UTF-8 for the JSON text to be valid.
    return Json{{"id", 1},
                {"name", "Brimtel Demo Store"},
                {"currency_id", 86},
                {"start_date", "2023-01-01"},
                {"default_sales_tax", nullptr},
                {"default_profit_percent", 25.0},
                {"owner_id", 1},
                {"time_zone", "Africa/Lagos"},
                {"fy_start_month", 1},
                {"accounting_method", "fifo"},
                {"default_sales_discount", "0.00"},
                {"sell_price_tax", "includes"},
                {"logo", nullptr},
                {"sku_prefix", "BT"},
                {"enable_tooltip", 1},
                {"transaction_edit_days", 30},
                {"stock_expiry_alert_days", 30},
                {"pos_settings", pos.dump()},
                {"enable_brand", 1},
                {"enable_category", 1},
                {"currency_symbol_placement", "before"},
                {"tax_number_1", "10293847-0001"},
                {"tax_label_1", "TIN"},
                {"tax_number_2", nullptr},
                {"tax_label_2", nullptr},
                {"landmark", "12 Marina Road, Lagos Island"},
                {"telephone", "+234 1 280 5500"},
                {"mobile", nullptr},
                {"currency",
                 Json{{"id", 86},
                      {"country", "Nigeria"},
                      {"currency", "Naira"},
                      {"code", "NGN"},
                      {"symbol", "₦"},
                      {"thousand_separator", ","},
                      {"decimal_separator", "."}}}};
}

// Builds one shop location. `id` is the number other sections refer to, while `code` is the text
// put in location_id. Only `mobile` may be null; the other pointers are used without a test.
Json location(int id, const char *code, const char *name, const char *landmark, const char *city,
              const char *mobile)
{
    // The default payment accounts are JSON inside a string, like the point-of-sale settings, so
    // the flag and the account id in it are text. Account "1" is the number of the first entry in
    // paymentAccounts().
    return Json{{"id", id},
                {"business_id", 1},
                {"location_id", code},
                {"name", name},
                {"landmark", landmark},
                {"country", "Nigeria"},
                {"state", "Lagos"},
                {"city", city},
                {"zip_code", nullptr},
                {"invoice_scheme_id", 1},
                {"invoice_layout_id", 1},
                {"selling_price_group_id", nullptr},
                {"print_receipt_on_invoice", 1},
                {"receipt_printer_type", "browser"},
                {"printer_id", nullptr},
                {"mobile", mobile ? Json(mobile) : Json()},
                {"alternate_number", nullptr},
                {"email", nullptr},
                {"website", nullptr},
                {"is_active", 1},
                {"default_payment_accounts", R"({"cash":{"is_enabled":"1","account":"1"}})"}};
}

// Four simple taxes, none of them a group. The last has a rate of zero, so "no tax chosen" and "a
// tax of 0" can be told apart.
Json taxes()
{
    // `amount` is a double, so a rate passed as 5 is still stored as a real and written as 5.0.
    // Rates are JSON numbers, unlike the money values, which are text.
    auto tax = [](int id, const char *name, double amount) {
        return Json{{"id", id}, {"business_id", 1}, {"name", name}, {"amount", amount},
                    {"is_tax_group", 0}, {"for_tax_group", 0}, {"created_by", 1}};
    };
    return Json::array({tax(1, "VAT", 7.5), tax(2, "Consumption Tax", 5),
                        tax(3, "Service Charge", 10), tax(4, "Zero Rated", 0)});
}

// The ids given here are used by customers(), which assigns groups 1 and 3. Renumbering them would
// leave customers pointing at the wrong group.
Json priceGroups()
{
    // A null description becomes JSON null, as for group 2.
    auto group = [](int id, const char *name, const char *description) {
        return Json{{"id", id}, {"name", name},
                    {"description", description ? Json(description) : Json()},
                    {"business_id", 1}, {"is_active", 1}};
    };
    return Json::array({group(1, "Wholesale", "Bulk buyers"), group(2, "Staff", nullptr),
                        group(3, "VIP", "Loyalty club members")});
}

// Service types with a fixed packing charge, which money4() turns into text: 500 becomes
// "500.0000" and 0 becomes "0.0000".
Json typesOfService()
{
    // JSON object keys are text, so the location ids 1 and 2 from build() appear as "1" and "2". A
    // location added there needs its own key here to be covered by the map.
    auto type = [](int id, const char *name, double charge) {
        return Json{{"id", id}, {"name", name}, {"description", nullptr}, {"business_id", 1},
                    {"location_price_group", Json{{"1", "0"}, {"2", "0"}}},
                    {"packing_charge", money4(charge)}, {"packing_charge_type", "fixed"},
                    {"enable_custom_fields", 0}};
    };
    return Json::array({type(1, "Walk-in", 0), type(2, "Home Delivery", 500),
                        type(3, "Pickup", 0)});
}

// The accounts differ in what they leave out: account 3 has neither type nor balance, and account
// 4 has no number but a balance of "0.0000". A reader therefore has to keep an unknown balance
// apart from a zero one.
Json paymentAccounts()
{
    auto account = [](int id, const char *name, const char *number, const char *type,
                      const char *balance) {
        return Json{{"id", id},
                    {"business_id", 1},
                    {"name", name},
                    {"account_number", number ? Json(number) : Json()},
                    {"account_type", type ? Json(type) : Json()},
                    {"note", nullptr},
                    {"created_by", 1},
                    {"is_closed", 0},
                    {"balance", balance ? Json(balance) : Json()}};
    };
    return Json::array({account(1, "Cash Till", "CASH-001", "Cash", "150000.0000"),
                        account(2, "GTBank Current", "0123456789", "Current", "2450000.5000"),
                        account(3, "Zenith POS Settlement", "2087654321", nullptr, nullptr),
                        account(4, "Mobile Money", nullptr, "Wallet", "0.0000")});
}

// A two-level tree stored as a flat list. Categories 1 to 5 are top level; 6 to 8 belong to 1, 9
// and 10 to 2, and 11 and 12 to 3. Categories 4 and 5 have no children, and each parent is listed
// before its children.
Json expenseCategories()
{
    // An empty `parent`, passed as {}, gives a null parent_id. Passing 0 would not mean "none": it
    // would be written as parent 0.
    auto category = [](int id, const char *name, std::optional<int> parent) {
        return Json{{"id", id}, {"name", name}, {"business_id", 1}, {"code", nullptr},
                    {"parent_id", parent ? Json(*parent) : Json()}};
    };
    return Json::array({category(1, "Utilities", {}), category(2, "Transport", {}),
                        category(3, "Supplies", {}), category(4, "Staff Welfare", {}),
                        category(5, "Repairs", {}), category(6, "Electricity", 1),
                        category(7, "Water", 1), category(8, "Internet", 1),
                        category(9, "Fuel", 2), category(10, "Delivery", 2),
                        category(11, "Cleaning", 3), category(12, "Stationery", 3)});
}

// Builds one customer or supplier. The credit limit and price group arrive as JSON values so that
// the caller can pass null for "not set". `last` may be null, but `type`, `first` and `due` may
// not.
Json contact(int id, const char *type, const char *first, const char *last, Json creditLimit,
             Json priceGroup, const char *due)
{
    // Without a last name, `first` holds the whole name. The walk-in customer and the suppliers
    // use this.
    const std::string name = last ? std::string(first) + " " + last : std::string(first);
    // The code is a prefix and the id padded to four digits: customer 7 gets "CO0007" and supplier
    // 26 gets "SU0026". Any type other than "supplier" gets the CO prefix. `type` is wrapped in a
    // std::string so that its text is compared and not its pointer.
    const std::string code = QStringLiteral("%1%2")
                                 .arg(QLatin1String(std::string(type) == "supplier" ? "SU" : "CO"))
                                 .arg(id, 4, 10, QLatin1Char('0'))
                                 .toStdString();
    // The walk-in customer is recognised by id alone, so id 1 must stay reserved for it. It has no
    // email or place, its mobile is empty text instead of null, and it alone is the default
    // contact.
    const bool walkIn = id == 1;
    // Email and mobile are derived, not stored. The email takes the name in lower case with dots
    // for spaces. The mobile uses the last digit of the id and then 1000 plus the id, so contact
    // 12 gets 802 in the prefix and 1012 at the end.
    return Json{{"id", id},
                {"business_id", 1},
                {"type", type},
                {"supplier_business_name", nullptr},
                {"name", name},
                {"prefix", nullptr},
                {"first_name", first},
                {"middle_name", nullptr},
                {"last_name", last ? Json(last) : Json()},
                {"email", walkIn ? Json() : Json(QString::fromStdString(name).toLower().replace(QLatin1Char(' '), QLatin1Char('.')).toStdString() + "@example.test")},
                {"contact_id", code},
                {"contact_status", "active"},
                {"tax_number", nullptr},
                {"city", walkIn ? Json() : Json("Lagos")},
                {"state", walkIn ? Json() : Json("Lagos")},
                {"country", walkIn ? Json() : Json("Nigeria")},
                {"mobile", walkIn ? Json("") : Json(QStringLiteral("+234 80%1 555 %2").arg(id % 10).arg(1000 + id).toStdString())},
                {"pay_term_number", nullptr},
                {"pay_term_type", nullptr},
                {"credit_limit", creditLimit},
                {"created_by", 1},
                {"balance", "0.0000"},
                {"total_rp", 0},
                {"customer_group_id", nullptr},
                {"selling_price_group_id", priceGroup},
                {"is_default", walkIn ? 1 : 0},
                {"total_due", due}};
}

// Returns 27 contacts: the walk-in customer as 1, the 24 named customers as 2 to 25 and two
// suppliers as 26 and 27. Suppliers share the list, so a reader has to look at "type" to separate
// them.
Json customers()
{
    static const char *names[][2] = {
        {"Amaka", "Obi"},      {"Babatunde", "Adeyemi"}, {"Chiamaka", "Nwankwo"},
        {"Dayo", "Ogunleye"},  {"Efe", "Okoro"},         {"Funke", "Akindele"},
        {"Gbenga", "Salami"},  {"Halima", "Bello"},      {"Ifeanyi", "Okeke"},
        {"Jumoke", "Adebayo"}, {"Kelechi", "Umeh"},      {"Lola", "Bankole"},
        {"Musa", "Ibrahim"},   {"Ngozi", "Eze"},         {"Olumide", "Balogun"},
        {"Patience", "Etim"},  {"Rasheed", "Lawal"},     {"Sade", "Williams"},
        {"Tobi", "Afolabi"},   {"Uche", "Nnamdi"},       {"Victoria", "Ekpo"},
        {"Wale", "Ojo"},       {"Yemi", "Alade"},        {"Zainab", "Sule"}};
    Json list = Json::array();
    list.push_back(contact(1, "customer", "Walk-In Customer", nullptr, Json(), Json(), "0.0000"));
    // Starts at 2 because the walk-in customer has id 1. The rules in the loop depend only on this
    // number, so inserting a name shifts the groups, limits and debts of all later customers.
    int id = 2;
    for (const auto &n : names) {
        // Price groups, credit limits and debts where a real customer list would have them.
        Json group = id % 4 == 0 ? Json(1) : id % 7 == 0 ? Json(3) : Json();
        // The first matching rule wins: 15 divides by both 3 and 5 and gets "50000.0000".
        // Customers 11 and 22 get a limit of "0.0000", which is different from the null of
        // customer 2, who has no limit set.
        Json limit = id % 3 == 0 ? Json("50000.0000") : id % 5 == 0 ? Json("250000.0000")
                   : id % 11 == 0 ? Json("0.0000") : Json();
        // Customers 6, 12, 18 and 24 owe money. Each is also a multiple of 3, so the debt stays
        // below a limit of 50000.
        const char *due = id % 6 == 0 ? "12500.0000" : "0.0000";
        list.push_back(contact(id, "customer", n[0], n[1], limit, group, due));
        ++id;
    }
    // `id` has moved on to 26 here, so the suppliers continue the numbering without a gap.
    list.push_back(contact(id++, "supplier", "Kano Mills Ltd", nullptr, Json(), Json(), "0.0000"));
    list.push_back(contact(id++, "supplier", "Delta Farms Plc", nullptr, Json(), Json(), "0.0000"));
    return list;
}

} // namespace

Json DemoShop::allPermissions()
{
    return Json::array({"sell.draft", "access_sell_quotation", "sell.create", "sell.view",
                        "discount.access", "edit_product_price_from_pos_screen",
                        "close_cash_register", "view_cash_register", "access_sell_return",
                        "expense.add", "sell.delete"});
}

// A strict subset of allPermissions(): quotations, discounts, price edits, returns and deleting
// sales are left out.
Json DemoShop::cashierPermissions()
{
    return Json::array({"sell.draft", "sell.create", "sell.view", "view_cash_register",
                        "close_cash_register", "expense.add"});
}

// Only the product list depends on the arguments; the other sections are the same for every size.
Json DemoShop::build(int products, int variableProducts)
{
    // The explicit array keeps the single OAuth client inside a list. Location ids 1 and 2 are the
    // keys that typesOfService() uses, and the second location has no mobile number.
    return Json{{"oauth_clients",
                 Json::array({Json{{"client_id", clientId}, {"client_secret", clientSecret}}})},
                {"users", users()},
                {"business", business()},
                {"locations",
                 Json::array({location(1, "BL0001", "Main Store - Ikeja", "12 Allen Avenue",
                                       "Ikeja", "+234 803 555 0101"),
                              location(2, "BL0002", "Lekki Branch", "Admiralty Way", "Lekki",
                                       nullptr)})},
                {"taxes", taxes()},
                {"selling_price_groups", priceGroups()},
                {"types_of_service", typesOfService()},
                {"payment_accounts", paymentAccounts()},
                {"expense_categories", expenseCategories()},
                {"customers", customers()},
                {"products", DemoCatalogue::products(products, variableProducts)}};
}

} // namespace sim
