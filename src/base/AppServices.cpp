/*
 * Creates the shared hook table on first use, hooks empty.
 */
#include "base/AppServices.h"

AppServices& AppServices::instance() {
    static AppServices services;
    return services;
}
