// The client library's header is <uisvr/uiclient.h>
// (client/include/uisvr/uiclient.h). This file only forwards to it for the
// sources of uictl that still name the old place; it is not installed.
#pragma once

#include <uisvr/uiclient.h>
