#pragma once
// The service table of Qel_Amount and the table of its access rights, which the
// plug-in's GetAccessList export hands to the host.

struct AccessRight;

// The Qel_Amount service id.
inline constexpr const char *kAmountServiceId = "848EEB08-B469-4D29-B00E-4C8AB89A031C";
// The service ids, ended by a null pointer.
const char *const *AmountServiceIds();

// The access table for the service id (compared without letter case); for any
// other id, a null id included, an error box naming it and nullptr.
const AccessRight *AmountAccessList(const char *serviceId);
