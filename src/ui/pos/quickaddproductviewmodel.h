#pragma once

#include "shell/screenviewmodel.h"

#include <QCoro/QCoroTask>

// "Quick Add Product": creates the product on the server and puts it straight into the cart.
class QuickAddProductViewModel : public ScreenViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString nameText MEMBER m_nameText NOTIFY textsChanged)
    Q_PROPERTY(QString priceText MEMBER m_priceText NOTIFY textsChanged)
    Q_PROPERTY(QString skuText MEMBER m_skuText NOTIFY textsChanged)
    Q_PROPERTY(bool isSaving READ isSaving NOTIFY isSavingChanged)

public:
    explicit QuickAddProductViewModel(QObject *parent = nullptr);

    bool isSaving() const { return m_isSaving; }
    void setTexts(const QString &name, const QString &price, const QString &sku);

    // "Create & Sell"; created() once the product is in the cart.
    Q_INVOKABLE void submit();

signals:
    void textsChanged();
    void isSavingChanged();
    void created();

protected:
    AppServices::Services needs() const override
    {
        return AppServices::Products | AppServices::Cart | AppServices::Auth;
    }
    void attach(AppServices &) override {}

private:
    QCoro::Task<void> _submit();
    void setSaving(bool saving);

    QString m_nameText;
    QString m_priceText;
    QString m_skuText;
    bool m_isSaving = false;
};
