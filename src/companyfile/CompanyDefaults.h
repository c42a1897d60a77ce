#pragma once

// The account-type table and the company-setting defaults (RunState): fixed
// tables built at start-up and only read afterwards.
namespace CompanyDefaults {
void LoadAccountTypes();
void LoadCompanySettingDefaults();
}  // namespace CompanyDefaults
