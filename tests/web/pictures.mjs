// Pictures for the browser tests: PNG screenshots decoded to RGBA (8-bit, non-interlaced,
// as Chromium writes them), and a .y4m video of two colours for the fake camera.
import { writeFileSync } from 'node:fs';
import { inflateSync } from 'node:zlib';

export function decodePng(buffer) {
  const data = Buffer.from(buffer);
  let offset = 8;
  let width = 0, height = 0, colorType = 0, depth = 0;
  const idat = [];
  while (offset < data.length) {
    const length = data.readUInt32BE(offset);
    const type = data.toString('latin1', offset + 4, offset + 8);
    const body = data.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      depth = body[8];
      colorType = body[9];
      if (body[12] !== 0) throw new Error('interlaced PNG');
    } else if (type === 'IDAT') idat.push(body);
    else if (type === 'IEND') break;
    offset += 12 + length;
  }
  const channels = { 2: 3, 6: 4, 0: 1, 4: 2 }[colorType];
  if (depth !== 8 || !channels) throw new Error(`PNG of depth ${depth}, colour type ${colorType}`);
  const raw = inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const out = Buffer.alloc(width * height * 4);
  let prev = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? line[i - channels] : 0, b = prev[i], c = i >= channels ? prev[i - channels] : 0;
      let v = line[i];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[i] = v & 255;
    }
    for (let x = 0; x < width; ++x) {
      const s = x * channels, d = (y * width + x) * 4;
      if (channels >= 3) {
        out[d] = line[s]; out[d + 1] = line[s + 1]; out[d + 2] = line[s + 2];
        out[d + 3] = channels === 4 ? line[s + 3] : 255;
      } else {
        out[d] = out[d + 1] = out[d + 2] = line[s];
        out[d + 3] = channels === 2 ? line[s + 1] : 255;
      }
    }
    prev = line;
  }
  return { width, height, pixels: out };
}

/// The RGB of pixel (x, y) of a decoded picture.
export function pixel(picture, x, y) {
  const i = (Math.round(y) * picture.width + Math.round(x)) * 4;
  return [picture.pixels[i], picture.pixels[i + 1], picture.pixels[i + 2]];
}

export function near(found, expected, tolerance) {
  return found.every((v, i) => Math.abs(v - expected[i]) <= tolerance);
}

/// The share (0..1) of pixels in a rectangle that differ by more than `tolerance` in a channel.
export function changedShare(a, b, [x0, y0, x1, y1], tolerance = 24) {
  let changed = 0, all = 0;
  for (let y = y0; y < y1; y += 2)
    for (let x = x0; x < x1; x += 2) {
      all++;
      if (!near(pixel(a, x, y), pixel(b, x, y), tolerance)) changed++;
    }
  return changed / all;
}

/// A still video (a few identical frames) whose left half is `left` and right half `right`.
export function writeTwoColourY4m(file, width, height, left, right) {
  const yuv = ([r, g, b]) => [
    0.299 * r + 0.587 * g + 0.114 * b,
    128 - 0.168736 * r - 0.331264 * g + 0.5 * b,
    128 + 0.5 * r - 0.418688 * g - 0.081312 * b,
  ].map((v) => Math.max(0, Math.min(255, Math.round(v))));
  const [l, r] = [yuv(left), yuv(right)];
  const frame = Buffer.alloc(width * height * 3 / 2);
  for (let y = 0; y < height; ++y) for (let x = 0; x < width; ++x) frame[y * width + x] = (x < width / 2 ? l : r)[0];
  const cw = width / 2, ch = height / 2, u = width * height, v = u + cw * ch;
  for (let y = 0; y < ch; ++y)
    for (let x = 0; x < cw; ++x) {
      const c = x < cw / 2 ? l : r;
      frame[u + y * cw + x] = c[1];
      frame[v + y * cw + x] = c[2];
    }
  const header = Buffer.from(`YUV4MPEG2 W${width} H${height} F30:1 Ip A1:1 C420jpeg\n`);
  const parts = [header];
  for (let i = 0; i < 4; ++i) parts.push(Buffer.from('FRAME\n'), frame);
  writeFileSync(file, Buffer.concat(parts));
}
