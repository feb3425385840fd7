/* The Ogg Vorbis decoder's one compiled copy. */
#include <stb_vorbis.h>
