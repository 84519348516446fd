# The levels above the platform layer, the same in the desktop and the browser builds. Each build
# defines bw_platform and bw_render for its own libraries first, and adds its own links after.

brackwen_library(bw_platform_headless platform/headless)
target_link_libraries(bw_platform_headless PUBLIC bw_render)

# Pixel, line and ellipse primitives over a texture: no engine, no editor.
brackwen_library(bw_raster raster)
target_link_libraries(bw_raster PUBLIC bw_platform)

# Frames, layers and their undo history.
brackwen_library(bw_model model)
target_link_libraries(bw_model PUBLIC bw_platform)

# The tools: they draw through the ToolHost the editor hands them.
brackwen_library(bw_tools tools)
target_link_libraries(bw_tools PUBLIC bw_raster)

# The editor, the menus, storage and ads reach each other through the controller: one library.
brackwen_library(bw_core editor ui storage ads)
target_link_libraries(bw_core PUBLIC bw_tools bw_model bw_raster bw_platform)

# Scene, command line and script runner.
brackwen_library(bw_app app)
target_link_libraries(bw_app PUBLIC bw_core bw_platform_headless)
