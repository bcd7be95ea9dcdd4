#include "appservices.h"

#include "home/salesfigures.h"
#include "notices/noticecenter.h"

AppServices::AppServices(ServiceRefs refs, QObject *parent) : QObject(parent), m_refs(refs) {}

AppServices::~AppServices() = default;

SalesFigures *AppServices::salesFigures()
{
    if (!m_figures && m_refs.store)
        m_figures = std::make_unique<SalesFigures>(*m_refs.store);
    return m_figures.get();
}
