#pragma once

// Registers the layered expenses slice in the service locator: its two sources and the three use
// cases as factories, its repository as a lazy single instance and its state holder as a factory.
// Start-up calls it once, with the other feature registrations.
void initExpensesFeature();
