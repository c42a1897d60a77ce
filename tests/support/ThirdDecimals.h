#pragma once

// Amounts typed with a third decimal, as an English and a German user type
// them, and the cents each is kept as by the one rule of the digits typed
// (half away from zero): 1.005 lies just under its digits as a double, 0.125
// exactly on them, and both round up alike.
struct ThirdDecimal {
    const char* english;
    const char* german;
    double kept;
};
inline constexpr ThirdDecimal kThirdDecimals[] = {{"1.005", "1,005", 1.01},
                                                  {"0.125", "0,125", 0.13},
                                                  {"2.675", "2,675", 2.68},
                                                  {"1000000.005", "1.000.000,005", 1000000.01},
                                                  {"1.004", "1,004", 1.00},
                                                  {"0.995", "0,995", 1.00}};
