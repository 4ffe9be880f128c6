#pragma once
// A report page or graph put on the clipboard for other programs: a PNG at the picture's own resolution
// and an SVG of its display list; then the user is told the picture's size in screen pixels, which some
// programs cannot read. The record report, serial plot and daily graph windows copy this way.

class TMetafile;

// False, with the clipboard unchanged, when there is no clipboard to write to.
bool PutMetafileOnClipboard(const TMetafile& metafile);

// Tells the user the picture's size in screen pixels, for the programs that cannot read it.
void ShowMetafileSizeHint(const TMetafile& metafile);

// Nothing without a picture; otherwise puts it on the clipboard and tells the user its size, or that
// the clipboard could not be opened.
void CopyMetafileToClipboard(const TMetafile* metafile);
