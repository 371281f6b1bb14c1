#!/bin/sh
# Makes the folder links that the path-rule tests look at. Wine makes none itself (its
# CreateSymbolicLinkW reports success and creates nothing, and it refuses junctions), but it
# reports a Unix symbolic link to a folder as a reparse point, so the links come from here.
# Usage: make_links.sh FOLDER
set -eu
folder=$1
rm -rf "$folder"
mkdir -p "$folder/real/inner"
ln -s real "$folder/folder-link"
