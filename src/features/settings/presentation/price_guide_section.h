#pragma once

#include <functional>

class QWidget;

// The guide to the price list: how a price is found for a student, a fixed example, and the way
// to the full course prices screen through `openPrices`. It shows none of the centre's data.
namespace PriceGuideSection {

QWidget *_buildPricesSection(bool dark, std::function<void()> openPrices);

} // namespace PriceGuideSection
