/*
 * Hands out one process-wide AppServices, built on the first call.
 */
#include "app/AppServices.h"

AppServices& AppServices::instance() {
    static AppServices services;
    return services;
}
