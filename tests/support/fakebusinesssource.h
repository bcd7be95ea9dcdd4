/*
 * Holds business details and locations in memory and emits changed() whenever a test replaces
 * either, even with an equal value.
 */
#pragma once

#include "business/businessdetailssource.h"

// Business details set by the test; setDetails signals a change like BusinessService does.
class FakeBusinessSource : public BusinessDetailsSource
{
public:
    explicit FakeBusinessSource(std::optional<BusinessDetails> details = std::nullopt) : m_details(std::move(details)) {}
    std::optional<BusinessDetails> details() const override { return m_details; }
    QList<BusinessLocation> locations() const override { return m_locations; }
    void setDetails(std::optional<BusinessDetails> details)
    {
        // Stored before the signal, so a directly connected slot that calls details() already
        // reads the new value.
        m_details = std::move(details);
        emit changed();
    }
    void setLocations(QList<BusinessLocation> locations)
    {
        m_locations = std::move(locations);
        emit changed();
    }

private:
    std::optional<BusinessDetails> m_details;
    QList<BusinessLocation> m_locations;
};
