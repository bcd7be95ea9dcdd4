/*
 * Holds the payment accounts in memory, backed by the local store. loadLocalAccounts fills the
 * list from the store, while fetchAccounts replaces both with the server's answer. Any exception
 * on the way, be it from the request, the parsing or the save, sends fetchAccounts back to the
 * stored list.
 */
#include "reference/accountservice.h"

#include "common/apperror.h"
#include "common/log.h"
#include "net/answerlist.h"
#include "net/apiclient.h"
#include "reference/localaccountservice.h"
#include "reference/referencejson.h"

using namespace JsonRead;

AccountService::AccountService(ApiClient &api, LocalAccountService &local, QObject *parent)
    : QObject(parent), m_api(api), m_local(local)
{
}

void AccountService::loadLocalAccounts()
{
    m_accounts = m_local.getAccounts();
    emit changed();
}

QCoro::Task<void> AccountService::fetchAccounts()
{
    emit changed();
    try {
        const ApiResponse response = co_await m_api.get(QStringLiteral("/connector/api/payment-accounts"));
        if (response.status == 200) {
            QList<PaymentAccount> accounts;
            for (const Json &element : AnswerList::of(response.body, AnswerList::Other::Empty, "payment accounts"))
                accounts.append(paymentAccountFromJson(asObject(element, "payment accounts")));
            // Set only after every element has parsed. If the save then throws, the handler
            // reloads the stored list over this one.
            m_accounts = accounts;
            m_local.saveAccounts(accounts);
        }
    } catch (...) {
        blog(QStringLiteral("Error fetching accounts: ") + currentErrorText());
        try {
            m_accounts = m_local.getAccounts();
        } catch (...) {
            // the list in memory stays as it was
        }
    }
    emit changed();
}
