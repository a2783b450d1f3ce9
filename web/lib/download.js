// Saving a file from the page: a blob handed to the browser as a download.

// Offers `blob` for download as `name`, through a link in `document`.
export function download(document, name, blob) {
  const url = URL.createObjectURL(blob);
  const link = document.createElement("a");
  link.href = url;
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}

// Offers the SVG text `svg` for download as the PNG `name`, at twice the
// pixels of `drawn` units wide (the width it takes on this screen), on white.
export function download_png(document, svg, drawn, name) {
  const [, width, height] = /viewBox="0 0 (\d+) (\d+)"/.exec(svg).map(Number);
  const view = document.defaultView;
  const scale = (2 * (drawn || width) * (view.devicePixelRatio || 1)) / width;
  const url = URL.createObjectURL(new Blob([svg], { type: "image/svg+xml" }));
  const image = new view.Image();
  image.onload = () => {
    const canvas = document.createElement("canvas");
    canvas.width = Math.round(width * scale);
    canvas.height = Math.round(height * scale);
    const context = canvas.getContext("2d");
    context.fillStyle = "#ffffff";
    context.fillRect(0, 0, canvas.width, canvas.height);
    context.drawImage(image, 0, 0, canvas.width, canvas.height);
    URL.revokeObjectURL(url);
    canvas.toBlob((png) => download(document, name, png), "image/png");
  };
  image.src = url;
}
