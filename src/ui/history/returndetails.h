#pragma once

#include "auth/authservice.h"
#include "registers/localcashregisterservice.h"
#include "sales/salesservice.h"
#include "shell/appservices.h"

// What a return or a void records of the moment: the shift open now and who is logged in.
inline ReturnDetails returnDetailsNow(AppServices &services, QString refundMethod = QStringLiteral("cash"))
{
    ReturnDetails details;
    details.refundMethod = std::move(refundMethod);
    if (LocalCashRegisterService *registers = services.registers())
        if (const std::optional<CashRegister> open = registers->activeRegister())
            details.registerId = open->id;
    if (AuthService *auth = services.auth())
        if (auth->user())
            details.userId = auth->user()->id;
    return details;
}
