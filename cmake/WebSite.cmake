# Run after the browser build links (cmake -DSOURCE=platform/web -DSITE=build-dir -P this): writes
# the page and the service worker with the build's name, a digest of every file the site serves,
# and copies the manifest beside them.
set(parts brackwen.js brackwen.wasm brackwen.data icon-192.png icon-512.png)
set(digests "")
foreach(part ${parts})
  file(SHA256 ${SITE}/${part} digest)
  string(APPEND digests "${digest}")
endforeach()
foreach(part index.html service_worker.js manifest.webmanifest)
  file(SHA256 ${SOURCE}/${part} digest)
  string(APPEND digests "${digest}")
endforeach()
string(SHA256 build "${digests}")
string(SUBSTRING "${build}" 0 16 BRACKWEN_BUILD)
configure_file(${SOURCE}/index.html ${SITE}/index.html @ONLY)
configure_file(${SOURCE}/service_worker.js ${SITE}/sw.js @ONLY)
configure_file(${SOURCE}/manifest.webmanifest ${SITE}/manifest.webmanifest COPYONLY)
