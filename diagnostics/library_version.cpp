// The version of the library as loaded at run time (<convtaux/version.h>).
#include <convtaux/version.h>

extern "C" int convtaux_version_number(void)
{
    return CONVTAUX_VERSION_NUMBER;
}

extern "C" const char *convtaux_version_string(void)
{
    return CONVTAUX_VERSION_STRING;
}
