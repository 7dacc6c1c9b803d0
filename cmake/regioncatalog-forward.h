/* <regioncatalog.h>: the region catalog's C header, installed with the headers it includes under
 * regioncatalog/. */
#include "regioncatalog/regioncatalog.h"
