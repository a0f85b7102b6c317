// Whether a path or a wildcard pattern finds at least one file or folder.
#pragma once

// Native paths ("/a/b/*.mpg") match their last component with "*" and "?"; drive paths
// ("E:\MPEGAV", "E:\*.*") go through the disc file view of the drive table without regard
// to case. 1 when something matches, else 0.
int FileMatchExists(const char* pattern);
