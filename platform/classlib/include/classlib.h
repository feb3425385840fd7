#pragma once
// The whole class library. Each part can also be included on its own.
#include "classlib_api.h"
#include "cl_geom.h"
#include "cl_string.h"
#include "cl_core.h"
#include "cl_resource.h"
#if __has_include("cl_msgmap.h")
#include "cl_msgmap.h"
#endif
#if __has_include("cl_wnd.h")
#include "cl_wnd.h"
#endif
#if __has_include("cl_app.h")
#include "cl_app.h"
#endif
#if __has_include("cl_dialog.h")
#include "cl_dialog.h"
#endif
#if __has_include("cl_coll.h")
#include "cl_coll.h"
#endif
#if __has_include("cl_time.h")
#include "cl_time.h"
#endif
#if __has_include("cl_file.h")
#include "cl_file.h"
#endif
#if __has_include("cl_gdi.h")
#include "cl_gdi.h"
#endif
#if __has_include("cl_menu.h")
#include "cl_menu.h"
#endif
#if __has_include("cl_ctrl.h")
#include "cl_ctrl.h"
#endif
#if __has_include("cl_imagelist.h")
#include "cl_imagelist.h"
#endif
#if __has_include("cl_propsheet.h")
#include "cl_propsheet.h"
#endif
#if __has_include("cl_commdlg.h")
#include "cl_commdlg.h"
#endif
#if __has_include("cl_occ.h")
#include "cl_occ.h"
#endif
